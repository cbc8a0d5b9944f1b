/*
 * Feeds a two-column wheel from the region database. A province row carries its key in ProSort,
 * and loadCity() uses that key to replace the city column and select its first city. The wheel
 * callbacks read both lists by row, so the lists must be current before the wheel reloads.
 */
#include "ZVCityPickerView.h"

#include "ZVDictionary.h"
#include "ZVRegionDatabase.h"

#include <QDebug>

namespace {
const QString kProName = QStringLiteral("ProName");
const QString kProSort = QStringLiteral("ProSort");
const QString kCityName = QStringLiteral("CityName");
const QString kCitySort = QStringLiteral("CitySort");
} // namespace

ZVCityPickerView::ZVCityPickerView() = default;

ZVCityPickerView *ZVCityPickerView::cityPickerViewWithDelegate(ZVPickerViewDelegate *delegate)
{
    auto *picker = new ZVCityPickerView;
    picker->setDelegate(delegate);
    picker->loadProvince();
    return picker;
}

void ZVCityPickerView::loadProvince()
{
    QList<QJsonObject> rows;
    if (!ZVRegionDatabase::loadProvinces(&rows))
        qInfo("Could not open db.");
    // Added even when the load failed, so first() below has a row to read.
    rows.append(QJsonObject { { kProName, kAnyProvinceName }, { kProSort, kAnyKey } });
    m_provinceItems = rows;
    loadCity(ZVDictionary(m_provinceItems.first()).getValidStringValueFromDic(kProSort));
}

void ZVCityPickerView::loadCity(const QString &provinceKey)
{
    QList<QJsonObject> rows;
    // The "any" key is answered here without asking the database.
    if (provinceKey == kAnyKey) {
        rows.append(QJsonObject { { kCityName, kAnyCityName }, { kCitySort, kAnyKey } });
    } else if (!ZVRegionDatabase::loadCities(provinceKey, &rows)) {
        qInfo("Could not open db.");
    }
    m_cityItems = rows;
    // There may be no wheel yet. When there is, it reloads after m_cityItems has changed, and its
    // city column returns to the top because the old row may not exist in the new list.
    if (auto *wheel = picker()) {
        wheel->reloadAllComponents();
        wheel->selectRow(0, 1, false);
    }
    // With no cities the earlier selected string stays.
    if (!m_cityItems.isEmpty())
        setSelectedString(ZVDictionary(m_cityItems.first()).getValidStringValueFromDic(kCityName));
}

void ZVCityPickerView::selectInitialRows()
{
    // Row 0 of both columns matches what loadProvince() has already selected.
    picker()->selectRow(0, 0, false);
    picker()->selectRow(0, 1, false);
}

int ZVCityPickerView::numberOfRowsInComponent(Platform::PickerWheel *, int component)
{
    return int(component == 0 ? m_provinceItems.size() : m_cityItems.size());
}

QString ZVCityPickerView::titleForRow(Platform::PickerWheel *, int row, int component)
{
    // value() yields an empty object for a row out of range, where at() would assert.
    if (component == 0)
        return ZVDictionary(m_provinceItems.value(row)).getValidStringValueFromDic(kProName);
    return ZVDictionary(m_cityItems.value(row)).getValidStringValueFromDic(kCityName);
}

void ZVCityPickerView::didSelectRow(Platform::PickerWheel *, int row, int component)
{
    if (component == 0) {
        // Choosing a province also selects its first city, through loadCity().
        if (row >= 0 && row < m_provinceItems.size())
            loadCity(ZVDictionary(m_provinceItems.at(row)).getValidStringValueFromDic(kProSort));
    } else if (row >= 0 && row < m_cityItems.size()) {
        setSelectedString(ZVDictionary(m_cityItems.at(row)).getValidStringValueFromDic(kCityName));
    }
}
