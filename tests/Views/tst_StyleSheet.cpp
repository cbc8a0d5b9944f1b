// The application style sheet: installed at start, it carries the theme colour, a rule for every
// style class the layouts name, and the looks of the panels built in code.
#include "ActionSheet.h"
#include "TestEnvironment.h"
#include "ZVAccountSupport.h"
#include "ZVDisplayHelper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QColor textColour(QWidget *w)
{
    w->ensurePolished();
    return w->palette().color(w->foregroundRole());
}
} // namespace

class tst_StyleSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    // The sheet's accent and the colour code asks for are the same theme colour, and rules that
    // refer to the palette get it.
    void themeColourReachesPaletteAndRules()
    {
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), ZVDisplayHelper::themeColor());
        QLabel step;
        step.setProperty("styleClass", QStringLiteral("stepOn"));
        QCOMPARE(textColour(&step), ZVDisplayHelper::themeColor());
    }

    // Looks live in the one sheet: a layout carries no style sheet of its own, and every style
    // class it names has a rule (a misspelt class would silently draw unstyled).
    void layoutsNameOnlyClassesTheSheetStyles()
    {
        const QString sheet = readAll(QStringLiteral(":/style/zelvo.qss"));
        QVERIFY(!sheet.isEmpty());
        const QDir dir(QStringLiteral(ZV_SOURCE_DIR "/Resources/ui"));
        const QStringList files = dir.entryList({ QStringLiteral("*.ui") }, QDir::Files);
        QVERIFY(!files.isEmpty());
        const QRegularExpression styleClass(
            QStringLiteral(R"(<property name="styleClass" stdset="0">\s*<string>([^<]*)</string>)"));
        int named = 0;
        for (const QString &name : files) {
            const QString ui = readAll(dir.filePath(name));
            QVERIFY2(!ui.contains(QLatin1String("name=\"styleSheet\"")), qPrintable(name));
            for (auto it = styleClass.globalMatch(ui); it.hasNext(); ++named) {
                const QString cls = it.next().captured(1);
                QVERIFY2(sheet.contains(QStringLiteral("[styleClass=\"%1\"]").arg(cls)),
                    qPrintable(QStringLiteral("%1: no rule for style class %2").arg(name, cls)));
            }
        }
        QVERIFY(named > 0);
    }

    // A picker's text darkens once something is chosen, although the property changes after the
    // button was first drawn.
    void chosenPickerDarkens()
    {
        QWidget screen;
        auto *picker = new QPushButton(QStringLiteral("年龄"), &screen);
        picker->setProperty("styleClass", QStringLiteral("picker"));
        screen.show();
        QCOMPARE(textColour(picker), QColor(170, 170, 170));
        ZVAccountSupport::showChosen(picker, QStringLiteral("年龄 : 24岁"));
        QCOMPARE(textColour(picker), QColor(85, 85, 85));
        QCOMPARE(picker->text(), QStringLiteral("年龄 : 24岁"));
    }

    void actionSheetButtons_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("bold");
        QTest::newRow("other") << QStringLiteral("拍照上传") << QColor(24, 160, 154) << false;
        QTest::newRow("destructive") << QStringLiteral("删除") << QColor(229, 77, 66) << false;
        QTest::newRow("cancel") << QStringLiteral("取消") << QColor(24, 160, 154) << true;
    }
    // The action sheet is a Platform widget: its colours reach it from the sheet's
    // Platform--ActionSheet rules.
    void actionSheetButtons()
    {
        QFETCH(QString, title);
        QFETCH(QColor, colour);
        QFETCH(bool, bold);
        QWidget host;
        host.resize(320, 568);
        host.show();
        auto *sheet = new Platform::ActionSheet(QStringLiteral("选择照片"), nullptr, QStringLiteral("取消"),
            QStringLiteral("删除"), { QStringLiteral("拍照上传"), QStringLiteral("相册上传") });
        sheet->showInView(&host);
        QPushButton *button = nullptr;
        for (QPushButton *b : sheet->findChildren<QPushButton *>())
            if (b->text() == title)
                button = b;
        QVERIFY(button);
        QCOMPARE(textColour(button), colour);
        QCOMPARE(button->font().bold(), bold);
        QCOMPARE(button->font().pixelSize(), 18);
    }
};

QTEST_MAIN(tst_StyleSheet)
#include "tst_StyleSheet.moc"
