#include "ZVRegistEntrePWViewController.h"

#include "ScrollView.h"
#include "ZVAccountApi.h"
#include "ZVAccountSupport.h"
#include "ZVScrollContent.h"

ZVRegistEntrePWViewController::ZVRegistEntrePWViewController(const QString &phone, const QString &code, QObject *parent)
    : ZVScreen(parent)
    , m_phone(phone)
    , m_code(code)
{
}

ZVRegistEntrePWViewController::~ZVRegistEntrePWViewController() = default;

void ZVRegistEntrePWViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
    ui.chooseSexButton->setText(QStringLiteral("请选择性别"));
}

void ZVRegistEntrePWViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    ui.pwTextField->setFocus();
}

void ZVRegistEntrePWViewController::resignFields()
{
    ui.pwTextField->clearFocus();
    ui.repwTextField->clearFocus();
}

void ZVRegistEntrePWViewController::doChooseSex()
{
    resignFields();
    // Index 0 preselects 女, but m_sex stays empty until the delegate callback delivers a choice.
    ZVPickerView::pickerViewWithDelegate(this, { QStringLiteral("女"), QStringLiteral("男") }, 0)->showInView(view());
}

void ZVRegistEntrePWViewController::pickerViewDidSelectedString(ZVPickerView *, const QString &string)
{
    m_sex = string;
    ZVAccountSupport::showChosen(ui.chooseSexButton, QStringLiteral("性别 : %1").arg(string));
}

void ZVRegistEntrePWViewController::textFieldShouldReturn(QObject *sender)
{
    if (sender == ui.pwTextField) {
        ui.repwTextField->setFocus();
    } else if (sender == ui.repwTextField) {
        doNext();
    }
}

void ZVRegistEntrePWViewController::doNext()
{
    resignFields();
    loadData();
}

void ZVRegistEntrePWViewController::loadData()
{
    const QString password = ui.pwTextField->text();
    const QString repeat = ui.repwTextField->text();
    if (m_sex.isEmpty()) {
        showTip(QStringLiteral("请选择性别"));
        return;
    }
    if (ZVAccountSupport::characterCount(password) <= 5) {
        showTip(QStringLiteral("请输入6位以上的密码"));
        return;
    }
    // A repeat that is long enough but different gets the same tip as a short one: "abcdef" and
    // "abcdeg" stop here.
    if (ZVAccountSupport::characterCount(repeat) <= 5 || repeat != password) {
        showTip(QStringLiteral("请重复输入正确的密码"));
        return;
    }
    // This text must stay equal to the picker's second item; if they differed, choosing it would
    // send false.
    const bool male = m_sex == QStringLiteral("男");
    send(ZVAccountApi::userNew(m_phone, male, password, m_code, ZVAccountSupport::registrationPushToken()),
        [this](const ZVReply &reply) {
            if (!ZVAccountSupport::signInWithReply(this, reply, m_phone))
                dataLoadDidFailed(QStringLiteral("注册失败"), false);
        });
}
