/*
 * Builds the fixture data that the graphic base tests and the fuzzer share. writeBytes and
 * readBytes wrap QFile for whole-file writes and reads. loop and route derive every field from
 * their arguments, so a loaded value can be traced back to the call that made it. sampleBase
 * combines them into a two-plan BaseSpec. The tests write that spec with the writer and compare
 * what loads against buildPlan of the same spec, so the spec alone sets the expected values.
 */
#pragma once
// Shared by the graphic base tests and the fuzzer: a small base that uses every
// kind of record, and file helpers.

#include "gbase_description.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace sardon::sitedoc::testdata {

// True only when the file opens and every byte is written, so a short write fails the ASSERT_TRUE
// around it instead of leaving a partial fixture.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unopenable file gives an empty array, so a missing file reads the same as an empty one.
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each field follows from address and number, so no two loops agree by chance. For example,
// loop(5, 2) gets the text "ШС 5/2", flag 2, value 20 and anchor (2, -2).
inline gen::LoopSpec loop(std::int32_t address, std::int32_t number, std::vector<DetectorMark> marks = {})
{
    gen::LoopSpec l;
    l.address = address;
    l.loop = number;
    l.text = "ШС " + std::to_string(address) + "/" + std::to_string(number);
    // The number is cast to one byte, so numbers above 255 wrap: 300 gives flag 44.
    l.flag = static_cast<std::uint8_t>(number);
    l.value = number * 10;
    l.anchorX = number;
    l.anchorY = -number;
    l.marks = std::move(marks);
    return l;
}

// Stroke i gets head[k] = i*100 + k, caption {i+1, i+2}, angle 45*i and points (k, -k-i). For
// example, stroke 1 has head {100, 101, ...} and points[2] = {2, -3}. route(0) is a route with no
// strokes.
inline gen::RouteSpec route(std::int32_t strokes)
{
    gen::RouteSpec r;
    r.value1 = 5;
    r.value2 = 1;
    r.value3 = 2;
    r.value4 = -4;
    r.value5 = 7;
    r.caption = "Трасса ШС";
    // The two lines are joined by CR LF, so the round trip has to keep that line break.
    r.text = "строка 1\r\nстрока 2";
    for (std::int32_t i = 0; i < strokes; ++i) {
        LoopExtraItem item;
        for (std::size_t k = 0; k < item.head.size(); ++k)
            item.head[k] = i * 100 + static_cast<std::int32_t>(k);
        item.caption = {i + 1, i + 2};
        item.angle = 45 * i;
        for (std::size_t k = 0; k < item.points.size(); ++k)
            item.points[k] = {static_cast<std::int32_t>(k), -static_cast<std::int32_t>(k) - i};
        // Each tail ends with the largest int32, so that edge value passes through writer and
        // loader.
        item.tail = {i, -i, 2 * i, 0x7FFFFFFF};
        r.items.push_back(item);
    }
    return r;
}

// Two plans: zones in polygon and rectangle mode and one without outline, zone
// loops with and without marks and routes, loops outside zones, devices drawn
// and not, with readers, an additional device, links in both modes.
inline gen::BaseSpec sampleBase()
{
    gen::BaseSpec base;
    gen::PlanSpec p;
    p.name = "План 1-го этажа";
    p.description = "Корпус А";
    p.secondText = "второй текст";
    p.number = 7;

    gen::ZoneSpec hall;
    hall.number = 3;
    hall.name = "Холл";
    hall.attribute = 0xBEEF;
    hall.anchorX = 11;
    hall.anchorY = 12;
    // The {-1, 0} record in the middle is kept as a point; the test of references expects to find
    // it at polygon[3].
    hall.outline = {{10, 10, 0, 0}, {90, 10, 0, 0}, {90, 60, 0, 0}, {-1, 0, 0, 0}, {20, 20, 0, 0}};
    hall.loops = {loop(5, 1, {{3, 20, 30}, {105, 40, 50}}), loop(5, 2)};
    hall.loops[0].route = route(2);
    gen::ZoneSpec stores;
    stores.number = 4;
    stores.name = "Склад";
    stores.polygon = false;
    stores.outline = {{100, 100, 150, 150}, {160, 100, 200, 150}, {100, 160, 200, 190}};
    stores.loops = {loop(6, 1, {{1, 101, 101}})};
    gen::ZoneSpec empty;
    empty.number = 5;
    empty.name = "Без контура";
    p.zones = {hall, stores, empty};

    // The last mark of the first outside loop has kind 130, which the test of references looks
    // for.
    p.outsideLoops = {loop(7, 3, {{2, 1, 1}, {2, 2, 2}, {130, 3, 3}}), loop(7, 4)};
    p.outsideLoops[1].route = route(0);

    gen::DeviceSpec controller;
    controller.name = "Контроллер";
    controller.address = 12;
    controller.typeName = "R7711";
    controller.version = "1.05";
    controller.text = "у входа";
    controller.value1 = -3;
    controller.value2 = 9;
    controller.readerCount = 2;
    controller.place = DevicePlace{7, 1, 300, 40, 0, 80, 20, 20, 9};
    // The controller's placed reader sits at x 310, which the loaded slot must keep as pointX.
    controller.readers = {{2, 3, 310, 50, 330, 70, DevicePlace{8, 0, 310, 50, 20, 80, 10, 10, 0}}};
    gen::DeviceSpec hidden;
    hidden.name = "Не на плане";
    hidden.address = 13;
    hidden.typeName = "R7710";
    hidden.readerCount = 2;
    // The device itself has no place but its reader does, so a reader placement can exist without
    // a device placement.
    hidden.readers = {{1, 1, 1, 2, 3, 4, DevicePlace{9, 0, 1, 2, 0, 0, 5, 5, 0}}};
    gen::DeviceSpec extra;
    extra.name = "Блок питания";
    // The additional address makes this device take no loops when loops are gathered.
    extra.address = kAdditionalDeviceAddress;
    extra.typeName = "БП-12";
    extra.version = "2";
    extra.place = DevicePlace{4100, 0, 5, 6, 15, 0, 15, 15, 0};
    p.devices = {controller, hidden, extra};

    gen::LinkSpec up;
    up.target = 1;
    up.rects = {{0, 0, 10, 10}};
    // Three items with polygon set; the loaded polygon closes on the first item, so its length is
    // 4.
    up.items = {{400, 400, 0, 0}, {450, 400, 0, 0}, {450, 450, 0, 0}};
    up.polygon = true;
    up.values = {1, 2, 3};
    up.flag = 1;
    gen::LinkSpec lines;
    lines.target = 1;
    lines.items = {{0, 0, 5, 5}, {5, 5, 9, 0}};
    p.links = {up, lines};
    base.plans.push_back(p);

    gen::PlanSpec second;
    second.name = "План 2-го этажа";
    second.number = 8;
    gen::ZoneSpec office;
    office.number = 9;
    office.name = "Офис";
    office.outline = {{1, 1, 0, 0}, {5, 1, 0, 0}, {5, 5, 0, 0}};
    office.loops = {loop(20, 1, {{0, 2, 2}})};
    second.zones = {office};
    gen::LinkSpec down;
    down.target = 0;
    down.rects = {{1, 1, 2, 2}};
    second.links = {down};
    base.plans.push_back(second);
    return base;
}

} // namespace sardon::sitedoc::testdata
