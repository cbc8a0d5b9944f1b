#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

// The registry of gallery pages. Each page renders one state of a screen or panel to an image
// (normally through ZVGalleryStage). A file adds its pages at start-up:
//
//     static ZVGallery::Registrar pickers("picker_option", [] {
//         ZVGalleryStage stage;
//         ... build the state, stage.advance(0.15) to stop an animation mid-way ...
//         return stage.snap();
//     });
class ZVGallery {
public:
    using RenderFunction = std::function<QImage()>;
    struct Page {
        QString name;
        RenderFunction render;
    };

    struct Registrar {
        Registrar(const QString &name, RenderFunction render) { ZVGallery::add(name, std::move(render)); }
    };

    static void add(const QString &name, RenderFunction render);
    // In name order.
    static QList<Page> pages();
};
