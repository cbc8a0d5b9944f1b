#pragma once

#include "ZVPickerView.h"

#include <QJsonObject>
#include <QList>

// The region picker: provinces on the left, the chosen province's cities on the right, read
// from the region database. Both columns end with the "any" choice: the province "不限" whose
// only city is "不限城市". The delegate hears the chosen city's name.
class ZVCityPickerView : public ZVPickerView {
    Q_OBJECT
public:
    static inline const QString kAnyProvinceName = QStringLiteral("不限");
    static inline const QString kAnyCityName = QStringLiteral("不限城市");
    static inline const QString kAnyKey = QStringLiteral("-1");

    // Loads the provinces (and the first province's cities) at once.
    static ZVCityPickerView *cityPickerViewWithDelegate(ZVPickerViewDelegate *delegate);

    const QList<QJsonObject> &provinceItems() const { return m_provinceItems; }
    const QList<QJsonObject> &cityItems() const { return m_cityItems; }

    void loadProvince();
    void loadCity(const QString &provinceKey);

protected:
    ZVCityPickerView();

    void selectInitialRows() override;
    int numberOfComponentsInPickerView(Platform::PickerWheel *) override { return 2; }
    int numberOfRowsInComponent(Platform::PickerWheel *, int component) override;
    QString titleForRow(Platform::PickerWheel *, int row, int component) override;
    void didSelectRow(Platform::PickerWheel *, int row, int component) override;

private:
    QList<QJsonObject> m_provinceItems;
    QList<QJsonObject> m_cityItems;
};
