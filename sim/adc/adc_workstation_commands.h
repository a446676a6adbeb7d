#pragma once
// The workstation commands sensorlog sends to keep the workstation's event
// view in step with its graph: "Получить настройки" tells where the ADC
// service runs (here: on this computer), "Перейти на событие с заданным
// временем" is accepted and logged.

namespace sardon::sim {

class R7700Server;

void addAdcWorkstationCommands(R7700Server &server);

} // namespace sardon::sim
