"""The scenarios, by name: each starts one program on the desktop and walks
one of its main paths."""

import scenarios_devtune
import scenarios_sensorlog
import scenarios_sitedoc

ALL = {}
for module in (scenarios_devtune, scenarios_sensorlog, scenarios_sitedoc):
    ALL.update(module.SCENARIOS)
