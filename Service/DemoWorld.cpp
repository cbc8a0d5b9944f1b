/*
 * Fills an empty data folder with generated people. seedOnce opens one transaction and runs
 * seedPerson for each index, which takes a profile from randomPerson, creates the user, then
 * stores an avatar and photos and links them to that user. One random generator is passed by
 * reference through all these steps, so the order and number of draws shape the whole world: an
 * extra draw changes everyone after it. Stored images are cleaned up separately from the rollback,
 * through a list of their names.
 */
#include "DemoWorld.h"

#include "DatingCatalogue.h"
#include "ImageStore.h"
#include "ServiceClock.h"
#include "ServiceDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cmath>

namespace {

// Length of one degree of latitude. A degree of longitude is shorter by the cosine of the
// latitude, which callers apply themselves.
constexpr double KmPerDegree = 111.32;

struct City {
    const char16_t *name;
    double lat, lng;
};

// Names as the region picker spells them, so the city filter finds them.
const City Cities[] = {
    { u"北京市", 39.9042, 116.4074 },
    { u"上海市", 31.2304, 121.4737 },
    { u"广州市", 23.1291, 113.2644 },
    { u"深圳市", 22.5431, 114.0579 },
    { u"杭州市", 30.2741, 120.1551 },
    { u"苏州市", 31.2990, 120.5853 },
    { u"南京市", 32.0603, 118.7969 },
    { u"成都市", 30.5728, 104.0668 },
    { u"重庆市", 29.5630, 106.5516 },
    { u"武汉市", 30.5928, 114.3055 },
    { u"西安市", 34.3416, 108.9398 },
    { u"天津市", 39.3434, 117.3616 },
};

QString nearestCity(double lat, double lng)
{
    // Squared distances order the cities just as real distances would, so no root is taken. The
    // result is only a ranking in degrees, not kilometres.
    const City *best = &Cities[0];
    double bestDistance = 1e18;
    for (const City &city : Cities) {
        const double dLat = city.lat - lat;
        // Scales longitude to match latitude: at 31 degrees north, one degree east counts as about
        // 0.86. Without this, cities to the east or west would seem too far away.
        const double dLng = (city.lng - lng) * std::cos(qDegreesToRadians(lat));
        const double d = dLat * dLat + dLng * dLng;
        if (d < bestDistance) {
            bestDistance = d;
            best = &city;
        }
    }
    return QString::fromUtf16(best->name);
}

template <typename T, std::size_t N> const T &pick(QRandomGenerator &random, const T (&list)[N])
{
    return list[random.bounded(int(N))];
}

QString pickText(QRandomGenerator &random, const QStringList &list)
{
    return list.at(random.bounded(int(list.size())));
}

// A few distinct names of `catalogue`, in catalogue order.
QString pickSome(QRandomGenerator &random, const QStringList &catalogue, int most)
{
    // With `most` at 3 this gives 1 to 3 names. The loop below redraws duplicates, so it ends only
    // if the catalogue has at least `count` distinct names; both catalogues have ten.
    const int count = 1 + random.bounded(most);
    QStringList chosen;
    while (chosen.size() < count) {
        const QString name = pickText(random, catalogue);
        if (!chosen.contains(name))
            chosen.append(name);
    }
    std::sort(chosen.begin(), chosen.end(),
        [&](const QString &a, const QString &b) { return catalogue.indexOf(a) < catalogue.indexOf(b); });
    return chosen.join(QLatin1Char(','));
}

// Counts half hours from midnight: 41 gives 20:30:00. Values up to 47 stay within the day.
QString halfHour(int halfHours)
{
    return QStringLiteral("%1:%2:00")
        .arg(halfHours / 2)
        .arg(halfHours % 2 ? QStringLiteral("30") : QStringLiteral("00"));
}

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Each channel lies from `low` to `high` - 1, so `high` must be greater than `low`.
QColor randomColor(QRandomGenerator &random, int low, int high)
{
    return QColor(low + random.bounded(high - low), low + random.bounded(high - low), low + random.bounded(high - low));
}

} // namespace

DemoWorld::DemoWorld(ServiceDatabase &db, UserStore &users, ImageStore &images, const ServiceClock &clock)
    : m_db(db)
    , m_users(users)
    , m_images(images)
    , m_clock(clock)
{
}

UserStore::Seed DemoWorld::randomPerson(QRandomGenerator &random, double lat, double lng, double radiusKm, qint64 nowMs)
{
    static const QStringList surnames = { QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"),
        QStringLiteral("刘"), QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("赵"), QStringLiteral("黄"),
        QStringLiteral("周"), QStringLiteral("吴"), QStringLiteral("林"), QStringLiteral("孙") };
    static const QStringList womenNames = { QStringLiteral("小雨"), QStringLiteral("婷婷"), QStringLiteral("思琪"),
        QStringLiteral("佳怡"), QStringLiteral("梦瑶"), QStringLiteral("雨欣"), QStringLiteral("晓晴"),
        QStringLiteral("子涵"), QStringLiteral("欣妍"), QStringLiteral("诗涵") };
    static const QStringList menNames = { QStringLiteral("阿杰"), QStringLiteral("浩然"), QStringLiteral("子轩"),
        QStringLiteral("宇航"), QStringLiteral("俊杰"), QStringLiteral("明轩"), QStringLiteral("志强"),
        QStringLiteral("天宇"), QStringLiteral("博文"), QStringLiteral("家豪") };
    static const QStringList signatures = { QStringLiteral("喜欢安静的下午和一杯咖啡"),
        QStringLiteral("周末常去爬山，欢迎同行"), QStringLiteral("认真生活，慢慢相遇"),
        QStringLiteral("美食爱好者，知道很多好吃的小店"), QStringLiteral("电影控，最近在补老片"),
        QStringLiteral("健身第三年，一起加油"), QStringLiteral("说走就走的旅行派"), QStringLiteral("爱笑，也爱听故事"),
        QStringLiteral("工作再忙也要好好吃饭"), QStringLiteral("") };
    static const QStringList vocations = { QStringLiteral("设计师"), QStringLiteral("程序员"), QStringLiteral("教师"),
        QStringLiteral("医生"), QStringLiteral("摄影师"), QStringLiteral("销售"), QStringLiteral("学生"),
        QStringLiteral("会计"), QStringLiteral("自由职业") };
    static const QStringList likes = { QStringLiteral("旅行、摄影"), QStringLiteral("篮球、游泳"),
        QStringLiteral("读书、写字"), QStringLiteral("烘焙、花艺"), QStringLiteral("音乐、吉他"),
        QStringLiteral("跑步、瑜伽"), QStringLiteral("电影、桌游") };
    static const QStringList comments = { QStringLiteral("准时赴约，聊得来最重要"),
        QStringLiteral("第一次见面选热闹一点的地方"), QStringLiteral("可以提前联系确认时间"), QStringLiteral("") };

    UserStore::Seed seed;
    // Uniform over the disc; a little inside the edge so any distance formula agrees.
    const double r = radiusKm * 0.97 * std::sqrt(random.generateDouble());
    // The square root above makes up for rings growing in area with their radius: a draw of 0.25
    // lands at half the radius, and that inner circle holds a quarter of the area.
    const double angle = 2 * M_PI * random.generateDouble();
    // Kilometres become degrees: 10 km north is 10 / 111.32, about 0.09. The eastward offset is
    // also divided by the cosine, which nears zero at the poles, so the centre must stay away from
    // them.
    seed.lat = lat + r * std::cos(angle) / KmPerDegree;
    seed.lng = lng + r * std::sin(angle) / (KmPerDegree * std::cos(qDegreesToRadians(lat)));

    const bool male = random.bounded(2) == 1;
    seed.sex = male ? QStringLiteral("1") : QStringLiteral("0");
    // bounded() excludes its limit, so ages run from 18 to 60. Men get 165 to 190 in height and 55
    // to 90 in weight, women 152 to 175 and 42 to 65.
    seed.age = 18 + random.bounded(43);
    seed.height = male ? 165 + random.bounded(26) : 152 + random.bounded(24);
    seed.weight = male ? 55 + random.bounded(36) : 42 + random.bounded(24);
    seed.nickname = pickText(random, surnames) + pickText(random, male ? menNames : womenNames);
    seed.signature = pickText(random, signatures);
    seed.vocation = pickText(random, vocations);
    seed.like = pickText(random, likes);
    // Seven in ten get the city nearest the centre, not nearest their own position; the others get
    // any listed city, perhaps the same one. Only that second case takes another draw from the
    // generator.
    seed.city = random.bounded(10) < 7 ? nearestCity(lat, lng) : QString::fromUtf16(pick(random, Cities).name);
    seed.credit = random.bounded(11);
    // Spreads the last activity over the past seven days, in whole seconds turned into
    // milliseconds.
    seed.activeTime = nowMs - qint64(random.bounded(7 * 24 * 3600)) * 1000;

    seed.cityOption = seed.city;
    // The wanted sex is the opposite of the person's own, in the same "1" for male and "0" for
    // female.
    seed.sexOption = male ? QStringLiteral("0") : QStringLiteral("1");
    seed.itemOption = pickSome(random, DatingCatalogue::items(), 3);
    seed.placeOption = pickSome(random, DatingCatalogue::places(), 3);
    const int start = 16 + random.bounded(26); // 8:00 to 20:30
    seed.startTime = halfHour(start);
    // The span is 4 to 10 half hours, so two to five hours. The cap of 47 keeps the end at 23:30
    // or earlier: a start of 41 plus 10 would be 51, past midnight.
    seed.endTime = halfHour(std::min(47, start + 4 + random.bounded(7)));
    // Gives 50 to 800 in steps of ten.
    seed.priceOption = QString::number(50 + 10 * random.bounded(76));
    seed.comment = pickText(random, comments);
    seed.hide = false;
    return seed;
}

// Shapes are painted back to front, each covering what lies beneath, so the order of the calls is
// part of the picture.
QByteArray DemoWorld::drawAvatar(QRandomGenerator &random, bool male)
{
    constexpr int Edge = 240;
    QImage image(Edge, Edge, QImage::Format_RGB32);
    image.fill(randomColor(random, 120, 230));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor hair = QColor::fromHsv(random.bounded(40), 120 + random.bounded(100), 20 + random.bounded(90));
    const QColor skin = QColor::fromHsv(20 + random.bounded(15), 60 + random.bounded(60), 200 + random.bounded(50));
    // Long hair comes before the body and face so that it shows only around them; the fringe is
    // drawn later, over the forehead.
    if (!male) {
        painter.setBrush(hair);
        painter.drawRoundedRect(QRectF(62, 62, 116, 150), 50, 50);
    }
    painter.setBrush(randomColor(random, 30, 200));
    painter.drawEllipse(QRectF(40, 175, 160, 140));
    painter.setBrush(skin);
    painter.drawRect(QRectF(105, 150, 30, 35));
    painter.drawEllipse(QRectF(75, 60, 90, 105));
    painter.setBrush(hair);
    QPainterPath top;
    top.moveTo(72, 105);
    top.cubicTo(70, 45, 170, 45, 168, 105);
    top.cubicTo(150, 80, 100, 75, 72, 105);
    painter.drawPath(top);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QRectF(98, 108, 9, 9));
    painter.drawEllipse(QRectF(133, 108, 9, 9));
    painter.setPen(QPen(QColor(170, 70, 70), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. From
    // 200 over 140 degrees follows the bottom of the ellipse, which makes a smile.
    painter.drawArc(QRectF(105, 118, 30, 22), 200 * 16, 140 * 16);
    painter.end();
    return jpeg(image);
}

QByteArray DemoWorld::drawPhoto(QRandomGenerator &random)
{
    constexpr int Width = 640;
    constexpr int Height = 480;
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int hue = random.bounded(360);
    QLinearGradient sky(0, 0, 0, Height);
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 255));
    // A new QImage has undefined pixels, so the gradient must cover the whole area.
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv(45, 150, 255));
    painter.drawEllipse(QPointF(80 + random.bounded(480), 60 + random.bounded(120)), 34, 34);
    // Three ridges, each nearer and darker than the last.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath ridge;
        // y grows downwards, so the bases at 264, 326.4 and 388.8 step towards the viewer. Peaks
        // rise up to 89 pixels above their base.
        const double base = Height * (0.55 + 0.13 * layer);
        ridge.moveTo(0, Height);
        ridge.lineTo(0, base);
        // Steps of 80 divide the width of 640 evenly, so the last point falls exactly on the right
        // edge. Another width or step could leave a slanted gap there.
        for (int x = 0; x <= Width; x += 80)
            ridge.lineTo(x, base - random.bounded(90));
        ridge.lineTo(Width, Height);
        ridge.closeSubpath();
        painter.setBrush(QColor::fromHsv((hue + 120) % 360, 80 + 40 * layer, 200 - 50 * layer));
        painter.drawPath(ridge);
    }
    painter.end();
    return jpeg(image);
}

bool DemoWorld::seedPerson(QRandomGenerator &random, int index, double lat, double lng, QStringList *written)
{
    UserStore::Seed seed = randomPerson(random, lat, lng, RadiusKm, m_clock.nowMs());
    seed.username = QStringLiteral("demo-%1").arg(index + 1, 4, 10, QLatin1Char('0'));
    // The user must exist before any picture is stored, since the images are filed under the new
    // id. The avatar name is therefore added by a later update.
    const auto uid = m_users.createSeeded(seed);
    if (!uid)
        return false;
    const QString avatar
        = m_images.store(drawAvatar(random, seed.sex == QLatin1String("1")), *uid, QStringLiteral("avatar"));
    if (avatar.isEmpty())
        return false;
    // Each name is noted right after its image is stored, before the next step that can fail, so
    // that seedOnce can remove it.
    written->append(avatar);
    if (!m_users.update(*uid, { { QStringLiteral("image"), avatar } }))
        return false;
    const int photos = 2 + random.bounded(4);
    for (int i = 0; i < photos; ++i) {
        const QByteArray bytes = drawPhoto(random);
        const QString big = m_images.store(bytes, *uid, QStringLiteral("photo"));
        if (big.isEmpty())
            return false;
        written->append(big);
        const QString small = m_images.storeThumbnail(QImage::fromData(bytes, "JPEG"), *uid);
        if (small.isEmpty())
            return false;
        written->append(small);
        if (m_db.insert(
                QStringLiteral("INSERT INTO photos (uid, big_name, small_name, create_time) VALUES (?, ?, ?, ?)"),
                { *uid, big, small, m_clock.nowMs() })
            < 0)
            return false;
    }
    // This row marks the person as a demo user for DemoPeople, and its presence tells seedOnce
    // that the world exists.
    return m_db.insert(QStringLiteral("INSERT INTO demo_people (uid) VALUES (?)"), { *uid }) >= 0;
}

bool DemoWorld::seedOnce(double lat, double lng, QString *error)
{
    const QVariant existing = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM demo_people"));
    // A count always yields a row, so an invalid value means that the query failed, not that there
    // are no people.
    if (!existing.isValid()) {
        *error = QStringLiteral("cannot read demo_people");
        return false;
    }
    if (existing.toLongLong() > 0)
        return true;
    // One transaction covers everybody. If part of the people were kept, the next run would count
    // them, take the world as complete and never add the rest.
    if (!m_db.transaction()) {
        *error = QStringLiteral("cannot begin the demo world");
        return false;
    }
    // The same world for the same point, run after run.
    QRandomGenerator random(20140601u);
    QStringList written;
    bool ok = true;
    for (int i = 0; ok && i < PeopleCount; ++i)
        ok = seedPerson(random, i, lat, lng, &written);
    // A failed commit takes the same way out as a failed person: the rows are rolled back and the
    // stored images removed.
    if (ok && m_db.commit())
        return true;
    m_db.rollback();
    for (const QString &name : written)
        m_images.remove(name);
    *error = QStringLiteral("cannot seed the demo world");
    return false;
}
