#pragma once
// A small hand-made plan with one object of every kind and two overlapping
// zones, and symbol sheets whose every pixel tells where it came from.

#include "sitedoc/model/plan_model.h"

#include <QDir>
#include <QImage>
#include <QString>

namespace sardon::sitedoc::testdata {

// Every pixel of a sheet differs from its neighbours: red and green from the
// position, blue telling the sheets apart.
inline QImage positionSheet(int width, int height, int blue)
{
    QImage sheet(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sheet.setPixel(x, y, qRgb(x % 251, y % 251, blue + (x / 251) * 10));
    return sheet;
}

// Writes sensors.bmp and sens15.bmp into dir; returns the small sheet's path.
inline QString writeSheets(const QString &dir)
{
    positionSheet(1000, 180, 0).save(dir + QStringLiteral("/sensors.bmp"), "BMP");
    positionSheet(2400, 270, 128).save(dir + QStringLiteral("/sens15.bmp"), "BMP");
    return dir + QStringLiteral("/sensors.bmp");
}

inline TGGoPoly closed(std::initializer_list<TPoint> points)
{
    TGGoPoly poly(points);
    poly.push_back(poly.front());
    return poly;
}

inline LoopExtraItem stroke(TPoint from, TPoint to, int style = 0)
{
    LoopExtraItem item;
    item.head[1] = style;
    item.head[2] = from.x;
    item.head[3] = from.y;
    item.head[4] = to.x;
    item.head[5] = to.y;
    item.caption = to;
    return item;
}

inline PlanPicture whitePicture(int width, int height, QColor bottomRight = Qt::white)
{
    PlanPicture picture;
    picture.bitmap = QImage(width, height, QImage::Format_RGB32);
    picture.bitmap.fill(Qt::white);
    picture.bitmap.setPixelColor(width - 1, height - 1, bottomRight);
    picture.size = QSize(width, height);
    return picture;
}

// Plan 400 x 300:
//  zone 0  polygon square 20..120
//  zone 1  three rectangles at y 20..60, x 200..240, 250..290, 300..340
//  zone 2  polygon triangle (60,60) (160,60) (60,160), overlapping zone 0
//  loop 0  mark kind 3 at (50,50) inside zone 0
//  loop 1  mark kind 105 at (200,200), mark kind 2 (group 4) at (300,200); route (100,250)-(300,250)
//  loop 2  no marks, a route (0,0)-(390,0)
//  device 0 kind 20 at (150,150) 20 x 20, sheet origin (0,100)
//  device 1 kind 80 at (350,150) 20 x 20 (hidden unless all devices are shown)
//  device 2 frame kind 1000 at (30,250)
//  link 0  rectangle (360,250)-(390,290)
//  link 1  segment (10,285)-(100,295)
inline TMapRec smallPlan()
{
    TMapRec plan;
    plan.picture = whitePicture(400, 300);
    plan.points = {{20, 20, 0, 0}, {120, 20, 0, 0}, {120, 120, 0, 0}, {20, 120, 0, 0},
                   {200, 20, 240, 60}, {250, 20, 290, 60}, {300, 20, 340, 60},
                   {60, 60, 0, 0}, {160, 60, 0, 0}, {60, 160, 0, 0}};
    RazdRec z0;
    z0.firstPoint = 1;
    z0.lastPoint = 4;
    z0.outlinePresent = 1;
    z0.polygon = closed({{20, 20}, {120, 20}, {120, 120}, {20, 120}});
    RazdRec z1;
    z1.firstPoint = 5;
    z1.lastPoint = 7;
    RazdRec z2;
    z2.firstPoint = 8;
    z2.lastPoint = 10;
    z2.outlinePresent = 1;
    z2.polygon = closed({{60, 60}, {160, 60}, {60, 160}});
    plan.zoneOutlines = {z0, z1, z2};

    plan.marks = {{3, 50, 50}, {105, 200, 200}, {2, 300, 200}};
    ShlRec l0;
    l0.firstMark = l0.lastMark = 1;
    l0.anchorX = 50;
    l0.anchorY = 50;
    ShlRec l1;
    l1.firstMark = 2;
    l1.lastMark = 3;
    l1.items = {stroke({100, 250}, {300, 250})};
    ShlRec l2;
    l2.items = {stroke({0, 0}, {390, 0})};
    plan.loopPlaces = {l0, l1, l2};

    plan.devicePlaces = {DevicePlace{20, 0, 150, 150, 0, 100, 20, 20, 0},
                         DevicePlace{80, 0, 350, 150, 20, 100, 20, 20, 0},
                         DevicePlace{1000, 0, 30, 250, 0, 0, 0, 0, 0}};
    LabelObjRec k0;
    k0.rects = {{360, 250, 390, 290}};
    k0.rectCount = 1;
    LabelObjRec k1;
    k1.items = {{10, 285, 100, 295}};
    k1.itemCount = 1;
    plan.links = {k0, k1};
    return plan;
}

} // namespace sardon::sitedoc::testdata
