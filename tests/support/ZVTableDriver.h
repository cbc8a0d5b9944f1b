#pragma once

#include "IndexPath.h"

#include <QPointF>

namespace Platform {
class TableView;
class TableViewCell;
} // namespace Platform

// Drives a table as a user does, through real mouse and wheel events on its widgets.
namespace ZVTest {

// Scrolls the row into sight and taps its middle; the row's cell, or null when there is none.
Platform::TableViewCell *tapRow(Platform::TableView *table, const Platform::IndexPath &indexPath);
// A pull from the top past the refresh threshold, let go.
void pullToRefresh(Platform::TableView *table, double distance = 80);
// Scrolls to the end so the last row (the load-more row) shows.
void scrollToBottom(Platform::TableView *table);
// A sideways mouse drag across the row's cell from its middle, `dx` points (negative: left).
void dragRow(Platform::TableView *table, const Platform::IndexPath &indexPath, double dx);
// A sideways trackpad scroll of `dx` points over the row's cell, in a few steps.
void scrollRowSideways(Platform::TableView *table, const Platform::IndexPath &indexPath, double dx);

} // namespace ZVTest
