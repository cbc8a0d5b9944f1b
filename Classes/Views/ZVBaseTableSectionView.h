#pragma once

#include <QPointer>
#include <QWidget>

// A section header or footer of a table screen. Its look is the layout named after the class
// (see ZVViewLayout.h): the constructor of each subclass calls loadSectionView(), which makes
// that layout's top-level view `sectionView`, the only content; the section view takes its size.
class ZVBaseTableSectionView : public QWidget {
    Q_OBJECT
public:
    explicit ZVBaseTableSectionView(QWidget *parent = nullptr);

    QWidget *sectionView() const { return m_sectionView; }

protected:
    void loadSectionView();
    // Fills `root` from the class's layout; ZV_VIEW_LAYOUT provides it. False: no layout.
    virtual bool setupViewUi(QWidget *root)
    {
        (void)root;
        return false;
    }

private:
    QPointer<QWidget> m_sectionView;
};
