#include "AccountApi.h"

#include "ImageUpload.h"

#include "Authorizer.h"
#include "DemoPeople.h"
#include "Envelope.h"
#include "ImageStore.h"
#include "LoginThrottle.h"
#include "PasswordHasher.h"
#include "PushChannel.h"
#include "ServiceContext.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "ServiceTransaction.h"
#include "SessionStore.h"
#include "SmsCodes.h"
#include "UserStore.h"

#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

namespace {

const QString Username = QStringLiteral("username");

ServiceReply badNumber()
{
    return Envelope::fail(Envelope::BadInput, QStringLiteral("请输入正确的手机号"));
}

ServiceReply notRegistered()
{
    return Envelope::fail(Envelope::Refused, QStringLiteral("该手机号未注册"));
}

ServiceReply tooManyTries()
{
    return Envelope::fail(Envelope::TooMany, QStringLiteral("密码错误次数过多，请15分钟后再试"));
}

// Gives no value when the length is acceptable, otherwise the finished refusal for the caller to
// return. Lengths 6 and 64 both pass. The limits are also written out in the two messages, so a
// change to the constants needs new texts too.
std::optional<ServiceReply> checkPassword(const QString &password)
{
    if (password.size() < AccountApi::MinPasswordLength)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("请输入6位以上密码"));
    if (password.size() > AccountApi::MaxPasswordLength)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("密码不能超过64位"));
    return std::nullopt;
}

// A whole number within [low, high], or an empty text for "not given".
std::optional<QVariant> boundedNumber(const QString &text, int low, int high)
{
    // A typed null is a value to store, unlike nullopt, which tells the caller to refuse the
    // input.
    if (text.isEmpty())
        return QVariant(QMetaType(QMetaType::LongLong));
    bool ok = false;
    const int value = text.toInt(&ok);
    // With the age limits 0 and 150, "150" passes, while "151", "-1" and "12.5" are refused; the
    // last one because toInt fails on it.
    if (!ok || value < low || value > high)
        return std::nullopt;
    return QVariant(value);
}

} // namespace

AccountApi::AccountApi(ServiceContext &ctx)
    : m_ctx(ctx)
{
}

void AccountApi::registerRoutes(ServiceRouter &router)
{
    router.add(QStringLiteral("Api/user_check"), [this](const ServiceRequest &r) { return userCheck(r); });
    router.add(QStringLiteral("Api/user_sms"), [this](const ServiceRequest &r) { return userSms(r); });
    router.add(QStringLiteral("Api/user_new"), [this](const ServiceRequest &r) { return userNew(r); });
    router.add(QStringLiteral("Api/user_login"), [this](const ServiceRequest &r) { return userLogin(r); });
    router.add(QStringLiteral("Api/user_pwd"), [this](const ServiceRequest &r) { return userPwd(r); });
    router.authedAbout(QStringLiteral("Api/user_info"), m_ctx.auth,
        [this](const Authorizer::Subject &s, const ServiceRequest &r) { return userInfo(s, r); });
    router.authed(QStringLiteral("Api/user_update"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return userUpdate(caller, r); });
    router.authed(QStringLiteral("Api/upload_image"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return uploadImage(caller, r); });
}

bool AccountApi::isMobileNumber(const QString &text)
{
    // Static, so the pattern is compiled once. The leading plus is optional and does not count
    // towards the 8 to 20 digits.
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9]{8,20}$"));
    return pattern.match(text).hasMatch();
}

void AccountApi::dropWaitingLogins()
{
    m_logins.dropWaiting();
}

ServiceReply AccountApi::userCheck(const ServiceRequest &request)
{
    const QString number = request.param(Username);
    if (!isMobileNumber(number))
        return badNumber();
    // Success means the number is still free, so finding an account is the refusal here.
    if (m_ctx.users.idForUsername(number))
        return Envelope::fail(Envelope::Refused, QStringLiteral("该手机号已注册"));
    return Envelope::ok(QJsonObject(), QStringLiteral("该手机号可以注册"));
}

// No account is looked up, because both sides need a code: sign-up for a number without an
// account, password reset for a number with one.
ServiceReply AccountApi::userSms(const ServiceRequest &request)
{
    const QString number = request.param(Username);
    if (!isMobileNumber(number))
        return badNumber();
    QString code;
    switch (m_ctx.sms.issue(number, &code)) {
    case SmsCodes::Issue::TooSoon:
        return Envelope::fail(Envelope::TooMany, QStringLiteral("验证码发送过于频繁，请60秒后再试"));
    case SmsCodes::Issue::Failed:
        return Envelope::serverError();
    case SmsCodes::Issue::Sent:
        break;
    }
    // There is no SMS gateway behind the stand-in; in development the code goes to the log.
    if (m_ctx.dev) {
        std::fprintf(stderr, "sms code for %s: %s\n", qPrintable(number), qPrintable(code));
        std::fflush(stderr);
    }
    return Envelope::ok(QJsonObject(), QStringLiteral("验证码已发送"));
}

// Last step of sign-up and login, called once the user has been proved. A missing session or user
// record becomes a server error before any push binding is made. Two tokens are in play: the
// request's `token` is the push token bound to the user, and the reply's `usertoken` is the new
// session.
ServiceReply AccountApi::loggedIn(qint64 uid, const ServiceRequest &request, const QString &info)
{
    const QString token = m_ctx.sessions.create(uid);
    auto user = m_ctx.users.userObject(uid, request.baseUrl(), true);
    if (token.isEmpty() || !user)
        return Envelope::serverError();
    if (!request.param(QStringLiteral("token")).isEmpty())
        m_ctx.push.bindToken(request.param(QStringLiteral("token")), uid);
    user->insert(QStringLiteral("usertoken"), token);
    return Envelope::ok(*user, info);
}

ServiceReply AccountApi::userNew(const ServiceRequest &request)
{
    const QString number = request.param(Username);
    const QString password = request.param(QStringLiteral("password"));
    const QString code = request.param(QStringLiteral("sms_code"));
    const QString sex = request.param(QStringLiteral("sex"));
    if (!isMobileNumber(number))
        return badNumber();
    if (m_ctx.users.idForUsername(number))
        return Envelope::fail(Envelope::Refused, QStringLiteral("该手机号已注册"));
    if (sex != QLatin1String("0") && sex != QLatin1String("1"))
        return Envelope::fail(Envelope::BadInput, QStringLiteral("请选择性别"));
    if (auto refusal = checkPassword(password))
        return *refusal;
    if (code.isEmpty())
        return Envelope::fail(Envelope::BadInput, QStringLiteral("请输入验证码"));
    // An early check, so that a wrong code costs no hashing. The code is not consumed yet, as the
    // closure below has to check it again.
    const auto check = m_ctx.sms.check(number, code);
    if (check != SmsCodes::Check::Accepted)
        return Envelope::fail(Envelope::Refused, SmsCodes::infoFor(check));

    // Hashing takes a worker thread; what the service knows may have moved on meanwhile.
    const PasswordHasher hasher = m_ctx.hasher;
    // Everything is captured by value, since the caller's request reference may be gone by the
    // time the closures run. The outer closure only hashes and leaves the stores alone; the inner
    // one does the lookups and writes.
    return ServiceReply::later([this, hasher, password, number, code, sex, request] {
        const PasswordHasher::Hash hash = hasher.hash(password);
        return ServiceReply::Finish([this, hash, number, code, sex, request]() -> ServiceReply {
            // Two sign-ups for one number can both pass the first lookup; the one that finishes
            // second is turned away here.
            if (m_ctx.users.idForUsername(number))
                return Envelope::fail(Envelope::Refused, QStringLiteral("该手机号已注册"));
            const auto check = m_ctx.sms.check(number, code);
            if (check != SmsCodes::Check::Accepted)
                return Envelope::fail(Envelope::Refused, SmsCodes::infoFor(check));
            const auto uid = m_ctx.users.create(number, sex, hash, request.remoteAddress());
            if (!uid)
                return Envelope::serverError();
            // Consumed only after the account exists, so a failed create does not use up the code.
            m_ctx.sms.consume(number);
            if (m_ctx.demo)
                DemoPeople::welcome(m_ctx.db, m_ctx.clock, *uid);
            return loggedIn(*uid, request, QStringLiteral("注册成功"));
        });
    });
}

ServiceReply AccountApi::userLogin(const ServiceRequest &request)
{
    const QString number = request.param(Username);
    const QString password = request.param(QStringLiteral("password"));
    if (!isMobileNumber(number))
        return badNumber();
    if (m_ctx.throttle.isBlocked(number))
        return tooManyTries();
    if (!m_ctx.users.idForUsername(number))
        return notRegistered();
    return m_logins.enter(number, [this, number, password, request] { return loginTurn(number, password, request); });
}

// One login's check, when no other login of the number is being checked.
ServiceReply AccountApi::loginTurn(const QString &number, const QString &password, const ServiceRequest &request)
{
    if (m_ctx.throttle.isBlocked(number))
        return tooManyTries();
    const auto account = m_ctx.users.credentials(number);
    if (!account)
        return notRegistered();
    const PasswordHasher hasher = m_ctx.hasher;
    return ServiceReply::later([this, hasher, password, number, account = *account, request] {
        const bool right = hasher.verify(password, account.salt, account.key, account.iterations);
        // Hashes made with fewer rounds than today's setting are brought up to it.
        std::optional<PasswordHasher::Hash> raised;
        if (right && account.iterations < hasher.iterations())
            raised = hasher.hash(password);
        return ServiceReply::Finish([this, right, raised, number, account, request]() -> ServiceReply {
            const ServiceReply reply = finishLogin(right, raised, number, account, request);
            m_logins.leave(number);
            return reply;
        });
    });
}

ServiceReply AccountApi::finishLogin(bool right, const std::optional<PasswordHasher::Hash> &raised,
    const QString &number, const UserStore::Credentials &verified, const ServiceRequest &request)
{
    const auto wrong = [&] {
        m_ctx.throttle.recordFailure(number);
        return Envelope::fail(Envelope::Refused, QStringLiteral("密码错误"));
    };
    if (!right)
        return wrong();
    ServiceTransaction tx(m_ctx.db);
    if (!tx.isActive())
        return Envelope::serverError();
    // A reset may have replaced the password while it was being hashed: the old one opens nothing.
    const auto stored = m_ctx.users.credentials(number);
    if (!stored || stored->uid != verified.uid || stored->salt != verified.salt || stored->key != verified.key) {
        tx.rollback();
        return wrong();
    }
    if (raised && !m_ctx.users.replacePassword(verified, *raised))
        return Envelope::serverError();
    m_ctx.throttle.clear(number);
    m_ctx.users.touchLogin(verified.uid);
    const ServiceReply reply = loggedIn(verified.uid, request, QStringLiteral("登录成功"));
    if (!tx.commit())
        return Envelope::serverError();
    return reply;
}

ServiceReply AccountApi::userPwd(const ServiceRequest &request)
{
    const QString number = request.param(Username);
    const QString password = request.param(QStringLiteral("newpass"));
    const QString code = request.param(QStringLiteral("sms_code"));
    if (!isMobileNumber(number))
        return badNumber();
    const auto uid = m_ctx.users.idForUsername(number);
    if (!uid)
        return notRegistered();
    if (auto refusal = checkPassword(password))
        return *refusal;
    if (code.isEmpty())
        return Envelope::fail(Envelope::BadInput, QStringLiteral("请输入验证码"));
    const auto check = m_ctx.sms.check(number, code);
    if (check != SmsCodes::Check::Accepted)
        return Envelope::fail(Envelope::Refused, SmsCodes::infoFor(check));
    const PasswordHasher hasher = m_ctx.hasher;
    return ServiceReply::later([this, hasher, password, number, code, uid = *uid] {
        const PasswordHasher::Hash hash = hasher.hash(password);
        return ServiceReply::Finish([this, hash, number, code, uid]() -> ServiceReply {
            const auto check = m_ctx.sms.check(number, code);
            if (check != SmsCodes::Check::Accepted)
                return Envelope::fail(Envelope::Refused, SmsCodes::infoFor(check));
            // The new password and the end of every old session are stored together.
            ServiceTransaction tx(m_ctx.db);
            if (!tx.isActive() || !m_ctx.users.setPassword(uid, hash) || !m_ctx.sessions.revokeAll(uid) || !tx.commit())
                return Envelope::serverError();
            m_ctx.sms.consume(number);
            // Whoever held the old password loses every session and push binding with it.
            m_ctx.push.unbindUser(uid);
            m_ctx.throttle.clear(number);
            return Envelope::ok(QJsonObject(), QStringLiteral("密码修改成功"));
        });
    });
}

ServiceReply AccountApi::userInfo(const Authorizer::Subject &subject, const ServiceRequest &request)
{
    const qint64 caller = subject.caller;
    const qint64 uid = subject.uid;
    const auto user = uid == caller ? m_ctx.users.userObject(uid, request.baseUrl(), true)
                                    : m_ctx.users.publicUser(uid, request.baseUrl());
    if (!user)
        return Envelope::fail(Envelope::NotFound, QStringLiteral("用户不存在"));
    return Envelope::ok(*user);
}

ServiceReply AccountApi::userUpdate(qint64 caller, const ServiceRequest &request)
{
    struct Rule {
        int maxLength;
        int low, high; // numbers only
        bool number;
        QString tooLong;
    };
    const QHash<QString, Rule> rules = {
        { QStringLiteral("nickname"), { 40, 0, 0, false, QStringLiteral("昵称不能超过40个字") } },
        { QStringLiteral("age"), { 0, 0, 150, true, QStringLiteral("请选择正确的年龄") } },
        { QStringLiteral("height"), { 0, 0, 300, true, QStringLiteral("请选择正确的身高") } },
        { QStringLiteral("weight"), { 0, 0, 500, true, QStringLiteral("请选择正确的体重") } },
        { QStringLiteral("signature"), { 200, 0, 0, false, QStringLiteral("签名不能超过200个字") } },
        { QStringLiteral("vocation"), { 200, 0, 0, false, QStringLiteral("职业不能超过200个字") } },
        { QStringLiteral("like"), { 200, 0, 0, false, QStringLiteral("兴趣爱好不能超过200个字") } },
        { QStringLiteral("mask_code"), { 200, 0, 0, false, QStringLiteral("自我描述不能超过200个字") } },
        { QStringLiteral("city"), { 40, 0, 0, false, QStringLiteral("城市名称不正确") } },
    };

    QList<QPair<QString, QVariant>> values;
    for (const auto &[param, column] : UserStore::updatableFields()) {
        if (!request.has(param))
            continue;
        const QString text = request.param(param);
        if (param == QLatin1String("image")) {
            // An empty text clears the avatar; a null QString would bind as NULL.
            QString name = QStringLiteral("");
            if (!text.isEmpty()) {
                name = ImageStore::nameFrom(text);
                if (name.isEmpty() || m_ctx.images.ownerOf(name) != caller)
                    return Envelope::fail(Envelope::BadInput, QStringLiteral("头像图片无效，请重新上传"));
            }
            values.append({ column, name });
            continue;
        }
        const Rule rule = rules.value(param);
        if (rule.number) {
            const auto number = boundedNumber(text.trimmed(), rule.low, rule.high);
            if (!number)
                return Envelope::fail(Envelope::BadInput, rule.tooLong);
            values.append({ column, *number });
        } else {
            if (text.size() > rule.maxLength)
                return Envelope::fail(Envelope::BadInput, rule.tooLong);
            values.append({ column, text.isNull() ? QStringLiteral("") : text });
        }
    }
    if (!m_ctx.users.update(caller, values))
        return Envelope::serverError();
    const auto user = m_ctx.users.userObject(caller, request.baseUrl(), true);
    return user ? Envelope::ok(*user, QStringLiteral("资料保存成功")) : Envelope::serverError();
}

ServiceReply AccountApi::uploadImage(qint64 caller, const ServiceRequest &request)
{
    return ImageUpload::accept(m_ctx, caller, request, QStringLiteral("avatar"));
}
