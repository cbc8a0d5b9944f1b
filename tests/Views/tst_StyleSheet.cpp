// The application style sheet: installed at start, it carries the theme colour, a rule for every
// style class the layouts name, and the looks of the panels built in code.
#include "ActionSheet.h"
#include "StyleSheet.h"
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

    // Colours are named once: the rules of the sheet use names only, the installed sheet has
    // every name replaced, and code gets the same colour by name.
    void coloursAreNamedOnce()
    {
        const QString source = readAll(QStringLiteral(":/style/zelvo.qss"));
        const QRegularExpression definition(QStringLiteral(R"(^\s*@\w+\s*:)"));
        const QRegularExpression raw(QStringLiteral(R"(\brgba?\(|#[0-9a-fA-F]{3,8}\b)"));
        for (const QString &line : source.split(QLatin1Char('\n'))) {
            if (!definition.match(line).hasMatch())
                QVERIFY2(!raw.match(line).hasMatch(), qPrintable(line));
        }
        const Platform::StyleSheet &sheet = Platform::StyleSheet::app();
        QVERIFY(!sheet.tokens().isEmpty());
        QVERIFY2(!sheet.text().contains(QLatin1Char('@')), "a name the sheet does not define");
        QCOMPARE(qApp->styleSheet(), sheet.text());
        QCOMPARE(sheet.color(QStringLiteral("canvas")), QColor(242, 242, 242));
        QCOMPARE(sheet.color(QStringLiteral("shadePanel")), QColor(0, 0, 0, 179));
        QVERIFY(!sheet.color(QStringLiteral("noSuchColour")).isValid());
    }

    void namesAreReplaced_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::newRow("use") << QStringLiteral("@ink: rgb(1, 2, 3);\nQLabel { color: @ink; }")
                             << QStringLiteral("\nQLabel { color: rgb(1, 2, 3); }");
        QTest::newRow("longer name first") << QStringLiteral("@a: red;\n@ab: blue;\nQLabel { color: @ab; background: @a; }")
                                           << QStringLiteral("\n\nQLabel { color: blue; background: red; }");
        QTest::newRow("commented definition") << QStringLiteral("@ink: #010203; /* why */\nQLabel { color: @ink; }")
                                              << QStringLiteral("\nQLabel { color: #010203; }");
        QTest::newRow("unknown stays") << QStringLiteral("QLabel { color: @nope; }") << QStringLiteral("QLabel { color: @nope; }");
    }
    void namesAreReplaced()
    {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QCOMPARE(Platform::StyleSheet(source).text(), text);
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
