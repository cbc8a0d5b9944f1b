#pragma once

// Gives a cell or section view its layout: `ui` built from Ui::<ClassName> (the layout
// Resources/ui/<ClassName>.ui, top-level widget named after the class) into the view that
// becomes cellView / sectionView. The class's constructor calls loadCellView() or
// loadSectionView() after the base's:
//
//     class ZVPersonListTableViewCell : public ZVBaseTableViewCell
//     {
//         Q_OBJECT
//         ZV_VIEW_LAYOUT(ZVPersonListTableViewCell)
//     public:
//         explicit ZVPersonListTableViewCell(const QString &reuseIdentifier)
//             : ZVBaseTableViewCell(reuseIdentifier) { loadCellView(); }
//         void setRowItem(const ZVTableRow &rowItem) override;
//     };
#define ZV_VIEW_LAYOUT(ClassName)                                                                                      \
public:                                                                                                                \
    Ui::ClassName ui;                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    bool setupViewUi(QWidget *root) override                                                                           \
    {                                                                                                                  \
        ui.setupUi(root);                                                                                              \
        return true;                                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
private:
