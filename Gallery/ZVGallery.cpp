/*
 * Collects pages from static registrars and hands out copies sorted by name.
 */
#include "ZVGallery.h"

#include <algorithm>

namespace {
QList<ZVGallery::Page> &registry()
{
    // Created on first use, so registrars may run in any file order at start-up.
    static QList<ZVGallery::Page> pages;
    return pages;
}
} // namespace

void ZVGallery::add(const QString &name, RenderFunction render)
{
    registry().append({ name, std::move(render) });
}

QList<ZVGallery::Page> ZVGallery::pages()
{
    QList<Page> sorted = registry();
    std::stable_sort(sorted.begin(), sorted.end(), [](const Page &a, const Page &b) { return a.name < b.name; });
    return sorted;
}
