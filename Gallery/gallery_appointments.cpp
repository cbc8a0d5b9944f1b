// Gallery pages of appointments: asking, both lists, details in every state for both roles,
// the three failure screens and the chat.
#include "ZVAppointmentsApi.h"
#include "ZVAppointmentsComplainUserViewController.h"
#include "ZVAppointmentsDetailViewController.h"
#include "ZVAppointmentsListViewController.h"
#include "ZVAppointmentsRefusalSetFailedViewController.h"
#include "ZVAppointmentsSetFailedViewController.h"
#include "ZVGallery.h"
#include "ZVGalleryStage.h"
#include "ZVMakeAppointmentsViewController.h"
#include "ZVSettings.h"
#include "ZVTalkViewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSlider>

namespace {

// onStage stores this id under ZVSettings::ZVUID, so an appointment whose uid_ask equals it was
// asked by the person looking at the screen.
const QString kSelf = QStringLiteral("1001");
const QString kOther = QStringLiteral("2002");

// Only id, nickname and sex vary; the rest is the same for each sample person. Numbers are given
// as strings, and the several choices in item_option and place_option are joined by a plain comma.
QJsonObject personJson(const QString &uid, const QString &nickname, const QString &sex)
{
    return QJsonObject { { QStringLiteral("id"), uid }, { QStringLiteral("nickname"), nickname },
        { QStringLiteral("sex"), sex }, { QStringLiteral("age"), QStringLiteral("26") },
        { QStringLiteral("height"), QStringLiteral("168") }, { QStringLiteral("weight"), QStringLiteral("50") },
        { QStringLiteral("city"), QStringLiteral("上海") },
        { QStringLiteral("profile"),
            QJsonObject { { QStringLiteral("item_option"), QStringLiteral("吃饭,看电影") },
                { QStringLiteral("place_option"), QStringLiteral("餐厅,电影院") },
                { QStringLiteral("start_time"), QStringLiteral("18:00:00") },
                { QStringLiteral("end_time"), QStringLiteral("21:00:00") },
                { QStringLiteral("price_option"), QStringLiteral("100") } } } };
}

// `asked` decides three things together: which side has kSelf, which key holds the other person,
// and that person's sex. With true, uid_ask is 1001, uid_recv is 2002 and recv_user_info carries
// sex "0"; with false the two ids swap and ask_user_info carries sex "1".
QJsonObject appointmentJson(const QString &state, bool asked, const QString &name = QStringLiteral("林小雨"),
    const QString &id = QStringLiteral("31"))
{
    // The three shares add up to the stake: 60 back_coins + 34 recv_user_coins + 6 zelvo_coins =
    // 100 coins. Change them together to keep the sample consistent. The shares are JSON numbers,
    // while coins is a string.
    QJsonObject o { { QStringLiteral("id"), id }, { QStringLiteral("uid_ask"), asked ? kSelf : kOther },
        { QStringLiteral("uid_recv"), asked ? kOther : kSelf }, { QStringLiteral("city"), QStringLiteral("上海") },
        { QStringLiteral("item"), QStringLiteral("吃饭,看电影") }, { QStringLiteral("place"), QStringLiteral("餐厅") },
        { QStringLiteral("begintime"), QStringLiteral("18:00:00") },
        { QStringLiteral("endtime"), QStringLiteral("21:00:00") },
        { QStringLiteral("begindate"), QStringLiteral("2026-12-19") },
        { QStringLiteral("enddate"), QStringLiteral("2026-12-19") }, { QStringLiteral("coins"), QStringLiteral("100") },
        { QStringLiteral("state"), state }, { QStringLiteral("content"), QStringLiteral("期待见面，我会准时到。") },
        { QStringLiteral("address"), QStringLiteral("徐汇区漕溪北路88号一楼") }, { QStringLiteral("back_coins"), 60 },
        { QStringLiteral("recv_user_coins"), 34 }, { QStringLiteral("zelvo_coins"), 6 },
        { QStringLiteral("back_content"), QStringLiteral("对方迟到了一个小时，没能一起吃饭。") } };
    // Only the other party's details go in; the viewer's own are left out in both roles.
    o.insert(asked ? QStringLiteral("recv_user_info") : QStringLiteral("ask_user_info"),
        personJson(kOther, name, asked ? QStringLiteral("0") : QStringLiteral("1")));
    return o;
}

// Keeps the default name and id of appointmentJson, since these pages show one appointment at a
// time. The lists need raw JSON rows and call appointmentJson directly.
std::shared_ptr<ZVAppointments> appointment(const QString &state, bool asked)
{
    return ZVAppointments::modelWithDictionary(appointmentJson(state, asked));
}

// fromBody takes the bytes of a body, so the object is serialised first and the sample passes
// through the same parsing as any other body.
ZVReply replyOf(const QJsonObject &object)
{
    return ZVReply::fromBody(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The uid is stored before the screen becomes root, so code that reads it while the screen opens
// already sees kSelf. The gallery runs on virtual time, and advance() moves it on so that opening
// animations can progress before the snapshot. The pointer comes back with its own type, letting a
// page go on to fill in fields.
template <typename Screen> Screen *onStage(ZVGalleryStage &stage, Screen *screen)
{
    ZVSettings::setValue(ZVSettings::ZVUID, kSelf);
    stage.setRootViewController(screen);
    stage.advance(0.5);
    return screen;
}

// The lists with their rows given here, not fetched.
class GalleryAppointmentsList : public ZVAppointmentsListViewController {
public:
    using ZVAppointmentsListViewController::ZVAppointmentsListViewController;
    // Set this before the screen goes on stage: viewWillAppear already reads it through fill().
    QJsonArray rows;
    // The base class goes first, so the sample rows are put in after whatever it does on
    // appearing.
    void viewWillAppear(bool animated) override
    {
        ZVAppointmentsListViewController::viewWillAppear(animated);
        fill();
    }
    // An empty `rows` still makes a complete reply with status 0 and an empty data array, which is
    // how the empty pages are drawn.
    void fill()
    {
        showPage(replyOf(QJsonObject { { QStringLiteral("status"), 0 }, { QStringLiteral("data"), rows } }));
    }

protected:
    // Ignores both arguments and returns a default-constructed call, leaving fill() as the source
    // of the rows.
    ZVApiCall pageCall(quint32, quint32) override { return {}; }
};

QImage listPage(int tab, const QJsonArray &rows)
{
    ZVGalleryStage stage;
    auto *screen = new GalleryAppointmentsList(nullptr);
    screen->rows = rows;
    onStage(stage, screen);
    // The rows first go in as the screen appears, before the switch. For tab 1 they are handed
    // over again once that tab is current, and time moves on by 0.3 before the picture is taken.
    if (tab == 1) {
        screen->setCurrentTab(1);
        screen->fill();
        stage.advance(0.3);
    }
    return stage.snap();
}

// Built during static initialisation from kSelf and kOther, so it must stay below them in this
// file. Ids fall from 35 to 32, and the last row has an overlong name to show how a row copes with
// one.
const QJsonArray kAskedRows
    = { appointmentJson(QStringLiteral("0"), true, QStringLiteral("林小雨"), QStringLiteral("35")),
          appointmentJson(QStringLiteral("1"), true, QStringLiteral("王可欣"), QStringLiteral("34")),
          appointmentJson(QStringLiteral("5"), true, QStringLiteral("孙晓彤"), QStringLiteral("33")),
          appointmentJson(QStringLiteral("3"), true, QStringLiteral("赵一鸣的名字特别特别长"), QStringLiteral("32")) };

// The lambda runs when main renders the page, by which time a QApplication exists; screens cannot
// be built during static initialisation.
ZVGallery::Registrar askedList(QStringLiteral("appointments_list_asked"), [] { return listPage(0, kAskedRows); });
// Between them the two lists show states 0, 1, 2, 3, 5 and 6. State 4 is drawn only by the detail
// pages.
const QJsonArray kReceivedRows
    = { appointmentJson(QStringLiteral("0"), false, QStringLiteral("陈思远"), QStringLiteral("45")),
          appointmentJson(QStringLiteral("2"), false, QStringLiteral("赵一鸣"), QStringLiteral("44")),
          appointmentJson(QStringLiteral("6"), false, QStringLiteral("李想"), QStringLiteral("43")) };

ZVGallery::Registrar receivedList(
    QStringLiteral("appointments_list_received"), [] { return listPage(1, kReceivedRows); });
ZVGallery::Registrar receivedEmpty(QStringLiteral("appointments_list_received_empty"), [] { return listPage(1, {}); });
ZVGallery::Registrar askedEmpty(QStringLiteral("appointments_list_empty"), [] { return listPage(0, {}); });

// Details: each state for the asker and for the receiver.
QImage detailPage(const QString &state, bool asked)
{
    ZVGalleryStage stage;
    onStage(stage, new ZVAppointmentsDetailViewController(appointment(state, asked)));
    return stage.snap();
}

// Constructing the one static object registers 7 states for 2 roles, 14 pages in all. State "4",
// for example, gives appointments_detail_4_asker and appointments_detail_4_receiver.
struct DetailPages {
    DetailPages()
    {
        for (const char *state : { "0", "1", "2", "3", "4", "5", "6" }) {
            const QString s = QString::fromLatin1(state);
            // `s` is captured by value because it ends with this pass of the loop, long before the
            // page is rendered.
            ZVGallery::add(QStringLiteral("appointments_detail_%1_asker").arg(s), [s] { return detailPage(s, true); });
            ZVGallery::add(
                QStringLiteral("appointments_detail_%1_receiver").arg(s), [s] { return detailPage(s, false); });
        }
    }
} detailPages;

ZVGallery::Registrar makePage(QStringLiteral("appointments_make"), [] {
    ZVGalleryStage stage;
    auto *screen = onStage(stage,
        new ZVMakeAppointmentsViewController(
            ZVPerson::modelWithDictionary(personJson(kOther, QStringLiteral("林小雨"), QStringLiteral("0")))));
    // The field is filled after onStage, once the screen has been put up, and so is not
    // overwritten by its opening.
    screen->ui.appointmentsAddressTextFeild->setText(QStringLiteral("徐汇区漕溪北路88号一楼"));
    return stage.snap();
});

// The viewer is the asker here, with the appointment in state 2. The value 40.5 lies between two
// whole numbers, so the page also shows what the screen makes of a fraction.
ZVGallery::Registrar setFailedPage(QStringLiteral("appointments_set_failed"), [] {
    ZVGalleryStage stage;
    auto *screen = onStage(stage, new ZVAppointmentsSetFailedViewController(appointment(QStringLiteral("2"), true)));
    screen->ui.contentTextField->setText(QStringLiteral("对方没有来"));
    screen->setSliderValue(40.5);
    return stage.snap();
});

// The opposite role to the page above: the viewer received this appointment, and its state is 3.
ZVGallery::Registrar answerFailedPage(QStringLiteral("appointments_answer_failed"), [] {
    ZVGalleryStage stage;
    onStage(stage, new ZVAppointmentsRefusalSetFailedViewController(appointment(QStringLiteral("3"), false)));
    return stage.snap();
});

ZVGallery::Registrar complainPage(QStringLiteral("appointments_complain"), [] {
    ZVGalleryStage stage;
    onStage(stage, new ZVAppointmentsComplainUserViewController(appointment(QStringLiteral("1"), true)));
    return stage.snap();
});

// The chat with a page given here: both kinds of bubble, short and long.
class GalleryTalk : public ZVTalkViewController {
public:
    using ZVTalkViewController::ZVTalkViewController;
    // Replaces the base version without calling it, so the sample chats are the whole history.
    // They still go through talksFromReply, so the keys below must be the ones it reads.
    void loadData() override
    {
        QJsonArray chats;
        const QStringList texts = { QStringLiteral("好的，那就周六晚上六点，餐厅门口见。"), QStringLiteral("没问题～"),
            QStringLiteral(
                "我大概会提前十分钟到，到了给你发消息。如果堵车的话可能会晚一点，你先进去坐，我们订的是靠窗的位置。"),
            QStringLiteral("你好，很高兴认识你！") };
        int n = 0;
        for (const QString &text : texts) {
            // Messages alternate in direction: n = 0 and 2 go from 2002 to 1001, n = 1 and 3 from
            // 1001 to 2002.
            const bool fromOther = n % 2 == 1;
            // Newest first: ids run 10, 9, 8, 7 and times 20:40, 20:35, 20:30, 20:25. The minute
            // keeps its two digits for up to seven texts; an eighth would give 20:5.
            chats.append(QJsonObject { { QStringLiteral("id"), QString::number(10 - n) },
                { QStringLiteral("uid_to"), fromOther ? kOther : kSelf },
                { QStringLiteral("uid_from"), fromOther ? kSelf : kOther }, { QStringLiteral("message"), text },
                { QStringLiteral("chat_date"), QStringLiteral("2026-12-18 20:%1:00").arg(40 - n * 5) } });
            ++n;
        }
        showHistory(ZVAppointmentsApi::talksFromReply(
                        replyOf(QJsonObject { { QStringLiteral("status"), 0 }, { QStringLiteral("chats"), chats } })),
            1);
    }
};

ZVGallery::Registrar talkPage(QStringLiteral("appointments_chat"), [] {
    ZVGalleryStage stage;
    onStage(stage, new GalleryTalk(appointment(QStringLiteral("1"), true)));
    return stage.snap();
});

} // namespace
