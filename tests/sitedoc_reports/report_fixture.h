/*
 * Builds the fixture model from small helpers: smallFacility joins the first and second floors and
 * then adds the console data. The fields set in each plan depend on one another by index, so an
 * edit to one list usually needs a matching edit to another. fixedNow is the clock that every
 * report test gives the runner.
 */
#pragma once
// A small hand-made facility: two plans with zones, zone loops, a loop outside
// zones, an ordinary and an additional device with readers and a link; a
// console with zones, devices, loops and keys.

#include "sitedoc/model/plan_model.h"

#include <QDateTime>
#include <QImage>

namespace sardon::sitedoc::testdata {

// The stored size matches the bitmap; the run tests change only the size to test the drawing
// limit.
inline PlanPicture bitmapPicture(int width, int height)
{
    PlanPicture picture;
    picture.bitmap = QImage(width, height, QImage::Format_RGB32);
    picture.bitmap.fill(Qt::white);
    // A dark wall so the picture shows in the image.
    for (int x = 0; x < width; ++x)
        picture.bitmap.setPixel(x, height / 2, qRgb(0, 0, 0));
    picture.size = QSize(width, height);
    return picture;
}

// A drawn place gets first and last mark 1; an undrawn one keeps the defaults of ShlRec.
inline ShlRec loopPlace(std::string comment, bool drawn)
{
    ShlRec place;
    place.extText = std::move(comment);
    if (drawn) {
        place.firstMark = 1;
        place.lastMark = 1;
    }
    return place;
}

inline TMapRec firstFloor()
{
    TMapRec plan;
    plan.name = "Этаж 1";
    plan.description = "Первый этаж";
    plan.planNumber = 1;
    plan.picture = bitmapPicture(200, 100);
    plan.points = {{10, 10, 0, 0}, {60, 10, 0, 0}, {60, 60, 0, 0}, {10, 60, 0, 0}};
    RazdRec outlined;
    outlined.firstPoint = 1;
    outlined.lastPoint = 4;
    // The polygon repeats its first point to close the square 10..60 that the image test finds
    // filled.
    outlined.polygon = {{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}};
    // One outline per zone; the second zone's outline is left default.
    plan.zoneOutlines = {outlined, RazdRec{}};
    plan.marks = {{3, 30, 30}};
    plan.zones = {TMonObject{1, "Склад", 0, {{3, 1, "Дверь", 0}, {3, 2, "", 0}}},
                  TMonObject{2, "Офис", 0, {{4, 1, "Окно", 0}}}};
    plan.outsideLoops = {{3, 5, "Коридор", 0}};
    // Zone loops first, zone by zone, then the loop outside zones.
    plan.loopPlaces = {loopPlace("Строка 1\r\nСтрока 2", true), loopPlace("", false), loopPlace("Офисный", false),
                       loopPlace("Снаружи", true)};
    // Two places: the device uses place 0 and its first reader place 1, while the second reader
    // stays unplaced.
    plan.devicePlaces = {DevicePlace{20, 0, 100, 20, 0, 100, 20, 20, 0}, DevicePlace{20, 0, 140, 20, 0, 100, 20, 20, 0}};
    TMonRSDevices device;
    device.name = "Прибор 3";
    device.address = 3;
    device.typeName = "R7700";
    device.placementIndex = 0;
    device.readerCount = 2;
    ReaderSlot placed;
    placed.placementIndex = 1;
    device.readers = {placed, ReaderSlot{}};
    device.loops = {{3, 1, "", 0}};
    TMonRSDevices extra;
    // This address constant makes the device the additional one, which the device_additional.txt
    // golden reports.
    extra.address = kAdditionalDeviceAddress;
    extra.typeName = "Доп";
    extra.version = "2.1";
    extra.text = "Табло";
    plan.devices = {device, extra};
    LabelObjRec link;
    link.rects = {{150, 70, 190, 90}};
    link.rectCount = 1;
    plan.links = {link};
    // The link points to plan index 1, which is why reports show the second floor's name for it.
    plan.linkTargets = {1};
    return plan;
}

// Has no points, description or links. Its device 3 has the same loop 3/1 as the first floor, so
// that loop is listed on both plans.
inline TMapRec secondFloor()
{
    TMapRec plan;
    plan.name = "Этаж 2";
    plan.planNumber = 2;
    plan.picture = bitmapPicture(120, 80);
    plan.zoneOutlines = {RazdRec{}};
    plan.zones = {TMonObject{3, "Зал", 0, {}}};
    TMonRSDevices device;
    device.address = 3;
    device.typeName = "R7700";
    device.loops = {{3, 1, "", 0}};
    plan.devices = {device};
    return plan;
}

// The console as the workstation reports it; with `console`, the console entry too.
inline void addConsole(PlanModel &model, bool console)
{
    TPultObject zone1{"1", "Склад", 0, 0, {}};
    zone1.loops = {TPultShleifs{"3", "1", "Дверь", "1", 0, 0}, TPultShleifs{"7", "2", "", "-", 0, 0}};
    TPultObject zone9{"9", "Нигде", 0, 0, {}};
    model.pultZones = {zone1, zone9};
    TPultRSDevices device;
    device.address = "3";
    device.type = "Сигнал";
    device.texts[0] = "v1";
    device.texts[1] = "У входа";
    device.loops = {TPultShleifs{"3", "1", "Дверь", "1", 0, 0}, TPultShleifs{"3", "2", "", "-", 0, 0}};
    TPultRSDevices bare;
    bare.address = "5";
    bare.type = "Сигнал";
    model.pultDevices = {device, bare};
    // The console entry is appended last, so pop_back in a test removes exactly this entry.
    if (console) {
        TPultRSDevices entry;
        entry.address = "0";
        entry.type = "R7700";
        model.pultDevices.push_back(entry);
    }
    TDeviceHoz keys;
    keys.deviceIndex = 0;
    keys.firstKey = 0;
    keys.lastKey = 1;
    // One key range for device index 0, covering keys 0 to 1, with two organs and two keys to
    // match; the second key's code is empty.
    model.deviceHoz = {keys};
    model.hozOrgans = {THozOrgan{0, "1", "Иванов", {}}, THozOrgan{0, "2", "Петров", {}}};
    model.hozKeys = {THozKey{0, "00AB12"}, THozKey{0, ""}};
}

// Console data is added by default; pass false to leave out the console entry.
inline PlanModel smallFacility(bool console = true)
{
    PlanModel model;
    model.plans = {firstFloor(), secondFloor()};
    addConsole(model, console);
    return model;
}

inline QDateTime fixedNow()
{
    return QDateTime(QDate(2007, 3, 5), QTime(14, 7, 9));
}

} // namespace sardon::sitedoc::testdata
