#include "devservice/backend.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>

namespace devservice {

namespace {

const qint64 smsLifetimeMs = 5 * 60 * 1000;
const qint64 wxLifetimeMs = 5 * 60 * 1000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
qint64 nowSecs()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

bool isTrue(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isString())
        return v.toString().compare("true", Qt::CaseInsensitive) == 0;
    return v.toDouble() != 0;
}

QString valueText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

// "1.10.2" > "1.9.9": compare the dotted parts as numbers
int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split('.'), pb = b.trimmed().split('.');
    for (int i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? pa[i].toInt() : 0;
        const int y = i < pb.size() ? pb[i].toInt() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QByteArray htmlPage(const QString &title, const QString &text)
{
    return QStringLiteral("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title></head>"
                          "<body style=\"font-family:sans-serif;text-align:center;padding-top:80px\">"
                          "<h2>%1</h2><p>%2</p></body></html>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

// Admission codes that send the participant to the registration page, and
// those that send to the signature page.
const QStringList &registerCodes()
{
    static const QStringList codes{"001", "002", "005"};
    return codes;
}
const QStringList &signCodes()
{
    static const QStringList codes{"006", "007", "030"};
    return codes;
}

QString lastSegment(const QString &path)
{
    QString p = path;
    while (p.endsWith('/'))
        p.chop(1);
    return p.mid(p.lastIndexOf('/') + 1);
}

} // namespace

Backend::Backend(const QString &fixturePath) : m_fixturePath(fixturePath) {}

QMap<QString, QString> Backend::parseForm(const QByteArray &text)
{
    QMap<QString, QString> result;
    for (const QByteArray &part : text.split('&')) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        QByteArray key = eq < 0 ? part : part.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        key.replace('+', ' ');
        value.replace('+', ' ');
        const QString k = QString::fromUtf8(QByteArray::fromPercentEncoding(key));
        if (!result.contains(k)) // the first value wins, as getParameter() does
            result.insert(k, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return result;
}

QString Backend::fill(QString text) const
{
    return text.replace(QLatin1String("{base}"), m_base);
}

bool Backend::reset(QString *error)
{
    QFile file(m_fixturePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(m_fixturePath, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = QStringLiteral("%1: %2 at offset %3")
                         .arg(m_fixturePath, parseError.errorString())
                         .arg(parseError.offset);
        return false;
    }
    const QJsonObject root = doc.object();

    const QJsonObject client = root.value("client").toObject();
    m_clientId = str(client, "clientId");
    m_clientSecret = str(client, "clientSecret");
    m_expiresIn = client.value("expiresIn").toInt(7200);
    m_sdk = root.value("sdk").toObject();

    m_companies.clear();
    for (const QJsonValue &v : root.value("companies").toArray()) {
        const QJsonObject o = v.toObject();
        Company c;
        c.code = str(o, "companyCode");
        c.name = str(o, "companyName");
        c.companyId = str(o, "companyId");
        c.otherCtrl = str(o, "otherCtrl");
        c.modules = str(o, "chargeApplyModule");
        c.ipoFlag = str(o, "ipoFlag");
        c.tenantInfo = str(o, "tenantInfo");
        c.interfaceUrl = str(o, "interfaceUrl");
        c.maxPeople = o.value("maxPeople").toInt(300);
        m_companies.append(c);
    }

    m_accounts.clear();
    for (const QJsonValue &v : root.value("accounts").toArray()) {
        const QJsonObject o = v.toObject();
        Account a;
        a.companyCode = str(o, "companyCode");
        a.userName = str(o, "userName");
        a.password = str(o, "password");
        a.personName = str(o, "personName");
        a.nickName = str(o, "nickName");
        a.veskUserName = str(o, "veskUserName");
        a.mobile = str(o, "mobile");
        a.countryCode = str(o, "internationalTelephoneCode");
        a.userId = str(o, "userId");
        a.meetingPersonName = str(o, "meetingPersonName");
        a.openId = str(o, "openId");
        a.uid = str(o, "uid");
        a.unionId = str(o, "unionId");
        a.bindCompany = o.value("bindCompany").toBool();
        m_accounts.append(a);
    }
    const QJsonObject wx = root.value("wechatAccount").toObject();
    m_wxCompany = str(wx, "companyCode");
    m_wxUser = str(wx, "userName");

    // Times are relative to now so the demo always has meetings today and later.
    const QDateTime now = QDateTime::currentDateTime();
    m_meetings.clear();
    for (const QJsonValue &v : root.value("meetings").toArray()) {
        const QJsonObject o = v.toObject();
        Meeting m;
        m.companyCode = str(o, "companyCode");
        m.hostUserId = str(o, "host");
        m.subject = str(o, "subject");
        m.meetingCode = str(o, "meetingCode");
        m.meetingId = str(o, "meetingId");
        m.password = str(o, "password");
        if (o.contains("meetingType"))
            m.meetingType = str(o, "meetingType");
        if (o.contains("summaryType"))
            m.summaryType = str(o, "summaryType");
        m.settings = o.value("settings").toObject();
        m.liveConfig = o.value("liveConfig").toObject();
        m.guests = o.value("guests").toArray();
        m.expired = o.value("expired").toBool();
        m.phoneVerification = o.value("phoneVerification").toBool();
        m.guestLoginStatus = o.value("guestLoginStatus").toInt();
        QDateTime start;
        if (o.contains("startInMinutes")) {
            qint64 s = now.toSecsSinceEpoch() + o.value("startInMinutes").toInt() * 60;
            s = (s + 150) / 300 * 300;
            start = QDateTime::fromSecsSinceEpoch(s);
        } else {
            const QTime t = QTime::fromString(str(o, "time"), "hh:mm");
            start =
                QDateTime(now.date().addDays(o.value("dayOffset").toInt()), t.isValid() ? t : QTime(9, 0));
        }
        m.start = start.toSecsSinceEpoch();
        m.end = m.start + o.value("durationMinutes").toInt(60) * 60;
        const QJsonObject act = o.value("activity").toObject();
        m.activityId = str(act, "id");
        m.activityName = str(act, "activityName");
        const QJsonObject people = act.value("participants").toObject();
        for (auto it = people.begin(); it != people.end(); ++it)
            m.participants.insert(it.key(), it.value().toString());
        m.admissionCode = str(act, "admissionCode");
        m_meetings.append(m);
    }
    m_versions = root.value("versions").toArray();

    m_sms.clear();
    m_wx.clear();
    m_admissionLinks.clear();
    return true;
}

void Backend::event(const QString &line)
{
    if (onEvent)
        onEvent(line.toStdString());
}

QString Backend::newDigits(int n) const
{
    QString s;
    s.append(QChar('1' + QRandomGenerator::global()->bounded(9)));
    while (s.size() < n)
        s.append(QChar('0' + QRandomGenerator::global()->bounded(10)));
    return s;
}

QString Backend::newToken(int hexChars) const
{
    static const char hex[] = "0123456789abcdef";
    QString s;
    while (s.size() < hexChars)
        s.append(QChar(hex[QRandomGenerator::global()->bounded(16)]));
    return s;
}

// --- answers -------------------------------------------------------------------

Reply Backend::ok(const QJsonValue &result) const
{
    QJsonObject o{{"success", true}, {"errorCode", "0"}, {"errorMsg", ""}, {"result", result}};
    Reply r;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

Reply Backend::fail(const QString &code, const QString &message) const
{
    QJsonObject o{{"success", false}, {"errorCode", code}, {"errorMsg", message}, {"result", QJsonValue()}};
    Reply r;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

Reply Backend::unauthorized(const QString &description) const
{
    Reply r;
    r.status = 401;
    QJsonObject o{{"error", description.startsWith("Invalid") ? "invalid_token" : "unauthorized"},
                  {"error_description", description}};
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

Reply Backend::notFound(const Call &call) const
{
    Reply r;
    r.status = 404;
    QJsonObject o{{"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                  {"status", 404},
                  {"error", "Not Found"},
                  {"path", call.path}};
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

// --- lookups -------------------------------------------------------------------

Backend::Company *Backend::company(const QString &code)
{
    for (Company &c : m_companies)
        if (c.code == code)
            return &c;
    return nullptr;
}

Backend::Account *Backend::account(const QString &companyCode, const QString &userName)
{
    for (Account &a : m_accounts)
        if (a.companyCode == companyCode && (a.userName == userName || a.userId == userName))
            return &a;
    return nullptr;
}

Backend::Account *Backend::accountByMobile(const QString &companyCode, const QString &mobile)
{
    if (mobile.isEmpty())
        return nullptr;
    for (Account &a : m_accounts)
        if (a.companyCode == companyCode && a.mobile == mobile)
            return &a;
    return nullptr;
}

Backend::Account *Backend::accountByUserId(const QString &userId)
{
    for (Account &a : m_accounts)
        if (a.userId == userId)
            return &a;
    return nullptr;
}

Backend::Meeting *Backend::meetingByCode(const QString &code)
{
    const QString c = QString(code).remove(' ');
    for (Meeting &m : m_meetings)
        if (!c.isEmpty() && m.meetingCode == c)
            return &m;
    return nullptr;
}

Backend::Meeting *Backend::meetingById(const QString &id)
{
    for (Meeting &m : m_meetings)
        if (!id.isEmpty() && m.meetingId == id)
            return &m;
    return nullptr;
}

int Backend::companyType(const Company &c) const
{
    if (c.ipoFlag == "2" || c.ipoFlag == "4" || c.ipoFlag == "7")
        return 2;
    if (c.ipoFlag == "8")
        return 3;
    return 1;
}

// --- credentials ---------------------------------------------------------------

bool Backend::serviceTokenValid(const QString &token) const
{
    auto it = m_serviceTokens.find(token);
    return it != m_serviceTokens.end() && it.value() > nowMs();
}

void Backend::forgetTokens()
{
    m_serviceTokens.clear();
    m_sessions.clear();
    event(QStringLiteral("every token and session forgotten"));
}

QString Backend::serviceTokenOf(const Call &call, bool fromHeader) const
{
    if (!fromHeader)
        return call.query.value("access_token");
    // The client sends the bare token; "Bearer <token>" is not a token the
    // service knows.
    return call.headers.value("authorization").trimmed();
}

Backend::Account *Backend::sessionAccount(const Call &call, const QString &token, QString *errorCode,
                                          QString *errorMsg)
{
    auto it = m_sessions.find(token);
    Account *a = it == m_sessions.end() ? nullptr : account(it->companyCode, it->userName);
    if (token.isEmpty() || !a) {
        *errorCode = "401";
        *errorMsg = QStringLiteral("登录已失效，请重新登录");
        return nullptr;
    }
    const Company *c = company(a->companyCode);
    if (!c || call.query.value("tenant_info") != c->tenantInfo) {
        *errorCode = "403";
        *errorMsg = QStringLiteral("租户信息无效");
        return nullptr;
    }
    return a;
}

// --- SMS -----------------------------------------------------------------------

QString Backend::sendSms(const QString &phone, const QString &countryCode)
{
    const QString code = newDigits(6);
    m_sms.insert(phone, SmsCode{code, nowMs()});
    m_lastSms.insert(phone, code);
    event(QStringLiteral("SMS to %1 %2: verification code %3").arg(countryCode, phone, code));
    return code;
}

bool Backend::takeSms(const QString &phone, const QString &code)
{
    auto it = m_sms.find(phone);
    if (it == m_sms.end() || code.isEmpty() || it->code != code || nowMs() - it->sentAt > smsLifetimeMs)
        return false;
    m_sms.erase(it);
    return true;
}

// --- dispatch ------------------------------------------------------------------

Reply Backend::handle(const Call &call)
{
    Reply r = route(call);
    return r;
}

Reply Backend::route(const Call &call)
{
    static const QMap<QString, Route> routes = {
        {"/service/oauth/token", {"POST", &Backend::serviceToken}},
        {"/cloud/application/portCloudApplication", {"POST", &Backend::companyCheck}},
        {"/idm/api/user/loginByType", {"POST", &Backend::loginByType}},
        {"/idm/api/user/simulateLogin", {"POST", &Backend::simulateLogin}},
        {"/idm/api/user/autoLoginByOpenIdForMobile", {"POST", &Backend::loginByOpenId}},
        {"/idm/api/user/simulateLoginByUUID", {"POST", &Backend::loginByUuid}},
        {"/idm/api/user/getVerifyCode", {"POST", &Backend::loginVerifyCode}},
        {"/idm/api/user/getWeixinLoginUrl", {"POST", &Backend::wxLoginUrl}},
        {"/idm/api/user/getBindingStatus", {"POST", &Backend::wxBindingStatus}},
        {"/service/tencent-meeting/user/token", {"POST", &Backend::meetingToken}},
        {"/service/tencent-meeting/user/sdkInit", {"GET", &Backend::sdkInit}},
        {"/service/tencent-meeting/meeting/queryMeeting", {"POST", &Backend::queryMeeting}},
        {"/service/tencent-meeting/meeting/queryMeetingDetail", {"POST", &Backend::queryMeetingDetail}},
        {"/service/tencent-meeting/meeting/createMeeting", {"POST", &Backend::createMeeting}},
        {"/service/tencent-meeting/meeting/deleteMeeting", {"POST", &Backend::deleteMeeting}},
        {"/service/tencent-meeting/meeting/invitationMessage", {"POST", &Backend::invitation}},
        {"/service/tencent-meeting/meeting/getMeetingMaxPeople", {"GET", &Backend::maxPeople}},
        {"/service/tencent-meeting/user/modifyUserName", {"POST", &Backend::modifyUserName}},
        {"/service/tencent-meeting/meeting/meetingSummary", {"GET", &Backend::meetingSummary}},
        {"/service/tencent-meeting/user/getVerifyCode", {"GET", &Backend::phoneVerifyCode}},
        {"/service/interact/activityManageApi/getActivityInfoByMeetingIds", {"POST", &Backend::activityInfo}},
        {"/service/tencent-meeting/activity/checkActivityApprove", {"POST", &Backend::activityApprove}},
        {"/cloud/analyze/getLastVersion", {"POST", &Backend::lastVersion}},
    };
    auto it = routes.find(call.path);
    if (it != routes.end()) {
        if (call.method != QLatin1String(it->method)) {
            Reply r;
            r.status = 405;
            QJsonObject o{{"status", 405}, {"error", "Method Not Allowed"}, {"path", call.path}};
            r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
            return r;
        }
        return (this->*(it->handler))(call);
    }
    if (call.method == "GET") {
        if (call.path.startsWith("/wx/"))
            return wxScanPage(call);
        if (call.path.startsWith("/a/") || call.path.startsWith("/s/"))
            return admissionPage(call);
        if (call.path.startsWith("/j/"))
            return joinPage(call);
        if (call.path.startsWith("/sso/"))
            return ssoPage(call);
        if (call.path.startsWith("/service/ui/"))
            return activityPage(call);
        if (call.path.endsWith("/VeskLiveMeeting_Windows_UpdateInstaller.zip"))
            return updateArchive(call);
        if (call.path == "/new/UpdateDescription.html")
            return updateNotesPage(call);
    }
    return notFound(call);
}

static QString param(const Call &c, const char *name)
{
    const QString key = QLatin1String(name);
    return c.form.contains(key) ? c.form.value(key) : c.query.value(key);
}

// --- token and sign-in ---------------------------------------------------------

Reply Backend::serviceToken(const Call &c)
{
    Reply r;
    if (param(c, "grant_type") != "client_credentials") {
        r.status = 400;
        r.body = QJsonDocument(QJsonObject{{"error", "unsupported_grant_type"},
                                           {"error_description", "Unsupported grant type"}})
                     .toJson(QJsonDocument::Compact);
        return r;
    }
    if (param(c, "client_id") != m_clientId || param(c, "client_secret") != m_clientSecret) {
        r.status = 401;
        r.body = QJsonDocument(QJsonObject{{"error", "invalid_client"},
                                           {"error_description", "Bad client credentials"}})
                     .toJson(QJsonDocument::Compact);
        return r;
    }
    const QString token = newToken(32);
    m_serviceTokens.insert(token, nowMs() + qint64(m_expiresIn) * 1000);
    return ok(QJsonObject{
        {"access_token", token}, {"token_type", "bearer"}, {"expires_in", m_expiresIn}, {"scope", "all"}});
}

Reply Backend::companyCheck(const Call &c)
{
    const QString code = param(c, "companyCode").trimmed();
    if (code.isEmpty())
        return fail("400", QStringLiteral("公司代码不能为空"));
    const Company *co = company(code);
    if (!co)
        return fail("1001", QStringLiteral("公司代码不存在"));
    return ok(QJsonObject{{"companyCode", co->code},
                          {"companyName", co->name},
                          {"companyId", co->companyId},
                          {"otherCtrl", co->otherCtrl},
                          {"chargeApplyModule", co->modules},
                          {"ipoFlag", co->ipoFlag}});
}

QJsonObject Backend::loginAnswer(const Account &a)
{
    const Company *co = company(a.companyCode);
    const QString gatewayToken = newToken(32);
    m_sessions.insert(gatewayToken, Session{a.companyCode, a.userName});
    const QString accessToken = newToken(32), refreshToken = newToken(32);
    const QString interfaceUrl = co ? fill(co->interfaceUrl) : QString();

    QJsonObject r{{"userName", a.userName},
                  {"nickName", a.nickName},
                  {"veskUserName", a.veskUserName},
                  {"personName", a.personName},
                  {"userId", a.userId},
                  {"userMobile", a.mobile},
                  {"mobile", a.mobile},
                  {"internationalTelephoneCode", a.countryCode},
                  {"companyCode", a.companyCode},
                  {"companyName", co ? co->name : QString()},
                  {"gateway_tenant_info", co ? co->tenantInfo : QString()},
                  {"gateway_access_token", gatewayToken},
                  {"openId", a.openId},
                  {"uid", a.uid},
                  {"unionId", a.unionId}};
    if (a.bindCompany) {
        // regulators reach their deployment through the bound company
        r.insert("interfaceUrl", "");
        r.insert("enterpriseApiUrl", "");
        r.insert("accessToken", "");
        r.insert("refreshToken", "");
        r.insert("bindCompanyInfo", QJsonObject{{"companyCode", a.companyCode},
                                                {"companyName", co ? co->name : QString()},
                                                {"accessToken", accessToken},
                                                {"refreshToken", refreshToken},
                                                {"interfaceUrl", interfaceUrl}});
    } else {
        r.insert("interfaceUrl", interfaceUrl);
        r.insert("enterpriseApiUrl", interfaceUrl);
        r.insert("accessToken", accessToken);
        r.insert("refreshToken", refreshToken);
        r.insert("bindCompanyInfo", QJsonObject());
    }
    event(QStringLiteral("signed in: %1 / %2").arg(a.companyCode, a.userName));
    return r;
}

Reply Backend::loginByType(const Call &c)
{
    if (param(c, "appId") != "video_meeting")
        return fail("400", QStringLiteral("应用标识无效"));
    const QString companyCode = param(c, "companyCode").trimmed();
    const Company *co = company(companyCode);
    if (companyCode.isEmpty() || !co)
        return fail("1001", QStringLiteral("公司代码不存在"));
    const QString loginType = param(c, "loginType");
    if (!loginType.isEmpty() && loginType.toInt() != companyType(*co))
        return fail("1004", QStringLiteral("登录版本与公司类型不符"));

    const QString type = param(c, "type");
    if (type == "2") {
        Account *a = account(companyCode, param(c, "userName"));
        if (!a || a->password.isEmpty() || a->password != param(c, "password"))
            return fail("1002", QStringLiteral("用户名或密码错误"));
        return ok(loginAnswer(*a));
    }
    if (type == "1") {
        const QString mobile = param(c, "mobile");
        Account *a = accountByMobile(companyCode, mobile);
        if (!a)
            return fail("1002", QStringLiteral("该手机号未在本公司注册"));
        if (!takeSms(mobile, param(c, "verifyCode")))
            return fail("1003", QStringLiteral("验证码错误或已失效"));
        return ok(loginAnswer(*a));
    }
    return fail("400", QStringLiteral("登录方式无效"));
}

Reply Backend::simulateLogin(const Call &c)
{
    if (param(c, "appId") != "video_meeting")
        return fail("400", QStringLiteral("应用标识无效"));
    const QString companyCode = param(c, "companyCode");
    if (!company(companyCode))
        return fail("1001", QStringLiteral("公司代码不存在"));
    // single sign-on sends the account name; the remembered phone sign-in
    // and launch links carry the display name
    const QString user = param(c, "userId");
    Account *a = account(companyCode, user);
    if (!a)
        a = accountByMobile(companyCode, user);
    for (Account &x : m_accounts)
        if (!a && !user.isEmpty() && x.companyCode == companyCode &&
            (x.veskUserName == user || x.nickName == user || x.personName == user))
            a = &x;
    if (!a)
        return fail("1002", QStringLiteral("用户不存在"));
    return ok(loginAnswer(*a));
}

Reply Backend::loginByOpenId(const Call &c)
{
    const QString openId = param(c, "openId");
    const QString uid = param(c, "uid");
    const QString unionId = param(c, "unionid");
    for (Account &a : m_accounts) {
        if (!openId.isEmpty() && a.openId == openId && (uid.isEmpty() || a.uid == uid) &&
            (unionId.isEmpty() || a.unionId == unionId))
            return ok(loginAnswer(a));
    }
    return fail("1006", QStringLiteral("微信账号未绑定"));
}

Reply Backend::loginByUuid(const Call &c)
{
    const QString uuid = param(c, "uuid");
    auto it = m_wx.find(uuid);
    if (uuid.isEmpty() || it == m_wx.end() || it->status != "3")
        return fail("1005", QStringLiteral("二维码未扫描或已失效"));
    Account *a = account(m_wxCompany, m_wxUser);
    if (!a)
        return fail("1006", QStringLiteral("微信账号未绑定"));
    m_wx.erase(it);
    return ok(loginAnswer(*a));
}

Reply Backend::loginVerifyCode(const Call &c)
{
    const QString token = serviceTokenOf(c, true);
    if (token.isEmpty())
        return unauthorized("Full authentication is required to access this resource");
    if (!serviceTokenValid(token))
        return unauthorized("Invalid access token: " + token);
    const QString companyCode = param(c, "companyCode");
    if (!company(companyCode))
        return fail("1001", QStringLiteral("公司代码不存在"));
    const QString phone = param(c, "userName");
    const Account *a = accountByMobile(companyCode, phone);
    if (!a)
        return fail("1002", QStringLiteral("该手机号未在本公司注册"));
    if (param(c, "sendSms") != "false")
        sendSms(phone, a->countryCode.isEmpty() ? QStringLiteral("+86") : a->countryCode);
    return ok(true);
}

Reply Backend::wxLoginUrl(const Call &c)
{
    if (param(c, "slightFlag").isEmpty())
        return fail("400", QStringLiteral("缺少参数slightFlag"));
    // short enough for a version-5 QR code at level H (46 bytes)
    const QString uuid = newToken(12);
    m_wx.insert(uuid, WxLogin{"1", nowMs()});
    event(QStringLiteral("WeChat sign-in code issued; open %1 to scan it").arg(fill("{base}/wx/" + uuid)));
    return ok(QJsonObject{{"weixinLoginUrl", fill("{base}/wx/" + uuid)}, {"uuid", uuid}});
}

Reply Backend::wxBindingStatus(const Call &c)
{
    const QString uuid = param(c, "uuid");
    auto it = m_wx.find(uuid);
    if (uuid.isEmpty() || it == m_wx.end())
        return fail("1005", QStringLiteral("二维码已失效，请刷新"));
    if (it->status == "1" && nowMs() - it->createdAt > wxLifetimeMs)
        it->status = "4";
    return ok(QJsonObject{{"uuid", uuid}, {"bindingStatus", it->status}});
}

bool Backend::scanWxUuid(const QString &uuid)
{
    auto it = m_wx.find(uuid);
    if (it == m_wx.end() || it->status == "4")
        return false;
    it->status = "3";
    event(QStringLiteral("WeChat scan: %1 bound to %2 / %3").arg(uuid, m_wxCompany, m_wxUser));
    return true;
}

bool Backend::cancelMeeting(const QString &meetingCode)
{
    for (int i = 0; i < m_meetings.size(); ++i) {
        if (m_meetings[i].meetingCode == meetingCode) {
            event(QStringLiteral("cancelled meeting %1 on the web").arg(meetingCode));
            m_meetings.remove(i);
            return true;
        }
    }
    return false;
}

Reply Backend::wxScanPage(const Call &c)
{
    Reply r;
    r.contentType = "text/html;charset=UTF-8";
    if (!scanWxUuid(lastSegment(c.path))) {
        r.status = 404;
        r.body = htmlPage(QStringLiteral("二维码已失效"), QStringLiteral("请在电脑上刷新二维码后重新扫码。"));
        return r;
    }
    const Account *a = account(m_wxCompany, m_wxUser);
    r.body = htmlPage(
        QStringLiteral("扫码完成"),
        QStringLiteral("已使用微信账号 %1 登录，请返回电脑继续。").arg(a ? a->personName : m_wxUser));
    return r;
}

// --- meeting service -----------------------------------------------------------

Reply Backend::meetingToken(const Call &c)
{
    const QJsonDocument doc = QJsonDocument::fromJson(c.body);
    if (!doc.isObject())
        return fail("400", QStringLiteral("请求参数格式错误"));
    const QJsonObject b = doc.object();
    const QString accountType = valueText(b.value("accountType"));
    const QString telephone = str(b, "telephone");
    const QString countryCode = str(b, "mobileCountryCode");
    const QString verifyCode = str(b, "verifyCode");

    QJsonObject r{{"sdkId", str(m_sdk, "sdkId")},
                  {"sdkToken", str(m_sdk, "sdkToken")},
                  {"ssoUrl", fill(str(m_sdk, "ssoUrl"))},
                  {"idToken", newToken(40)}};

    if (accountType == "1") {
        QString code, msg;
        Account *a = sessionAccount(c, serviceTokenOf(c, true), &code, &msg);
        if (!a)
            return fail(code, msg);
        if (!verifyCode.isEmpty()) {
            if (telephone.isEmpty() || !takeSms(telephone, verifyCode))
                return fail("1003", QStringLiteral("验证码错误或已失效"));
            a->mobile = telephone;
            a->countryCode = countryCode.isEmpty() ? QStringLiteral("+86") : countryCode;
            event(QStringLiteral("phone of %1 / %2 set to %3 %4")
                      .arg(a->companyCode, a->userName, a->countryCode, a->mobile));
        }
        r.insert("loginStatus", a->mobile.isEmpty() ? 3 : 1);
        r.insert("personName", a->meetingPersonName);
        r.insert("telephone", a->mobile);
        r.insert("mobileCountryCode", a->mobile.isEmpty() ? QString() : a->countryCode);
        r.insert("userId", a->userId);
        r.insert("meetingName", "");
        r.insert("meetingId", "");
        r.insert("joinUrl", "");
        return ok(r);
    }
    if (accountType == "2") {
        const QString token = c.query.value("access_token");
        if (token.isEmpty())
            return unauthorized("Full authentication is required to access this resource");
        if (!serviceTokenValid(token))
            return unauthorized("Invalid access token: " + token);
        const QString nickName = str(b, "nickName");
        const Meeting *m = meetingByCode(str(b, "meetingCode"));
        if (!m || m->end < nowSecs() - 24 * 3600)
            return fail("2001", QStringLiteral("会议不存在或已结束"));
        if (nickName.trimmed().isEmpty())
            return fail("400", QStringLiteral("昵称不能为空"));
        int status = 1;
        if (m->guestLoginStatus != 0) {
            status = m->guestLoginStatus;
        } else if (!m->activityId.isEmpty() || m->phoneVerification) {
            // activity meetings admit guests only with a verified phone
            status = 2;
            if (!verifyCode.isEmpty()) {
                if (telephone.isEmpty() || !takeSms(telephone, verifyCode))
                    return fail("1003", QStringLiteral("验证码错误或已失效"));
                status = 1;
            }
        }
        r.insert("loginStatus", status);
        r.insert("personName", nickName);
        r.insert("telephone", telephone);
        r.insert("mobileCountryCode", countryCode);
        r.insert("userId", "g_" + (str(b, "serialNo").isEmpty() ? newToken(8) : str(b, "serialNo")));
        r.insert("meetingName", m->subject);
        r.insert("meetingId", m->meetingId);
        r.insert("joinUrl", joinUrl(*m));
        return ok(r);
    }
    return fail("400", QStringLiteral("账号类型无效"));
}

Reply Backend::sdkInit(const Call &c)
{
    const QString token = serviceTokenOf(c, false);
    if (token.isEmpty())
        return unauthorized("Full authentication is required to access this resource");
    if (!serviceTokenValid(token))
        return unauthorized("Invalid access token: " + token);
    return ok(QJsonObject{{"sdkId", str(m_sdk, "sdkId")},
                          {"sdkToken", str(m_sdk, "sdkToken")},
                          {"ssoUrl", fill(str(m_sdk, "ssoUrl"))}});
}

QJsonObject Backend::meetingJson(const Meeting &m) const
{
    QJsonObject settings{
        {"autoInWaitingRoom", m.settings.value("autoInWaitingRoom").toBool()},
        {"allowInBeforeHost", m.settings.value("allowInBeforeHost").toBool()},
        {"muteEnableJoin", m.settings.value("muteEnableJoin").toBool()},
        {"allowScreenSharedWatermark", m.settings.value("allowScreenSharedWatermark").toBool()},
        {"autoRecordType", m.settings.value("autoRecordType").toString("none")}};
    QJsonObject live{{"enableLiveReplay", m.liveConfig.value("enableLiveReplay").toBool(true)},
                     {"enableLiveIm", m.liveConfig.value("enableLiveIm").toBool(false)},
                     {"liveSubject", m.liveConfig.value("liveSubject").toString(m.subject)},
                     {"liveSummary", m.liveConfig.value("liveSummary").toString()},
                     {"livePassword", m.liveConfig.value("livePassword").toString()}};
    const qint64 now = nowSecs();
    QJsonObject o{{"meetingId", m.meetingId},
                  {"meetingCode", m.meetingCode},
                  {"subject", m.subject},
                  {"startTime", double(m.start)},
                  {"endTime", double(m.end)},
                  {"meetingType", m.meetingType},
                  {"currentHosts", QJsonArray{QJsonObject{{"userId", m.hostUserId}}}},
                  {"hosts", QJsonArray{QJsonObject{{"userId", m.hostUserId}}}},
                  {"settings", settings},
                  {"liveConfig", live},
                  {"enableLive", m.enableLive},
                  {"guests", m.guests},
                  {"joinUrl", joinUrl(m)},
                  {"status", m.start <= now ? "MEETING_STATE_STARTED" : "MEETING_STATE_INIT"}};
    // no password: the member is null, which the scheduling screen reads as "off"
    o.insert("password", m.password.isEmpty() ? QJsonValue() : QJsonValue(m.password));
    if (!m.activityId.isEmpty())
        o.insert("activityId", m.activityId);
    return o;
}

Reply Backend::queryMeeting(const Call &c)
{
    QString code, msg;
    const Account *a = sessionAccount(c, serviceTokenOf(c, true), &code, &msg);
    if (!a)
        return fail(code, msg);
    QVector<const Meeting *> list;
    const qint64 now = nowSecs();
    for (const Meeting &m : m_meetings)
        if (m.companyCode == a->companyCode && m.end > now && !m.expired)
            list.append(&m);
    std::stable_sort(list.begin(), list.end(),
                     [](const Meeting *x, const Meeting *y) { return x->start < y->start; });
    QJsonArray result;
    for (const Meeting *m : list)
        result.append(meetingJson(*m));
    return ok(result);
}

Reply Backend::queryMeetingDetail(const Call &c)
{
    QString code, msg;
    const Account *a = sessionAccount(c, serviceTokenOf(c, true), &code, &msg);
    if (!a)
        return fail(code, msg);
    const Meeting *m = meetingByCode(param(c, "meetingCode"));
    if (!m || m->companyCode != a->companyCode)
        return fail("2001", QStringLiteral("会议不存在"));
    return ok(QJsonObject{{"meetingNumber", 1}, {"meetingInfoList", QJsonArray{meetingJson(*m)}}});
}

Reply Backend::createMeeting(const Call &c)
{
    QString code, msg;
    Account *a = sessionAccount(c, serviceTokenOf(c, true), &code, &msg);
    if (!a)
        return fail(code, msg);
    const QJsonDocument doc = QJsonDocument::fromJson(c.body);
    if (!doc.isObject())
        return fail("400", QStringLiteral("请求参数格式错误"));
    const QJsonObject b = doc.object();

    const qint64 now = nowSecs();
    const bool quick = !b.contains("subject") && !b.contains("startTime");
    QString subject;
    qint64 start = 0, end = 0;
    if (quick) {
        subject = QStringLiteral("%1的快速会议")
                      .arg(a->meetingPersonName == "Vesk" ? a->personName : a->meetingPersonName);
        start = now;
        end = now + 3600;
    } else {
        subject = str(b, "subject").trimmed();
        if (subject.isEmpty())
            return fail("2002", QStringLiteral("会议主题不能为空"));
        if (subject.size() > 50)
            return fail("2002", QStringLiteral("会议主题不能超过50个字符"));
        const QDateTime s = QDateTime::fromString(str(b, "startTime"), "yyyy-MM-dd hh:mm:ss");
        const QDateTime e = QDateTime::fromString(str(b, "endTime"), "yyyy-MM-dd hh:mm:ss");
        if (!s.isValid() || !e.isValid())
            return fail("2003", QStringLiteral("会议时间格式错误"));
        start = s.toSecsSinceEpoch();
        end = e.toSecsSinceEpoch();
        if (end <= start)
            return fail("2003", QStringLiteral("会议结束时间应大于开始时间"));
        if (end - start > 24 * 3600)
            return fail("2003", QStringLiteral("会议总时长不得超出24小时"));
        if (end <= now)
            return fail("2003", QStringLiteral("会议结束时间应大于当前时间"));
    }
    const bool needPassword = isTrue(b.value("needPassword"));
    const QString password = needPassword ? str(b, "password") : QString();
    if (needPassword && !QRegularExpression("^\\d{4,6}$").match(password).hasMatch())
        return fail("2004", QStringLiteral("入会密码须为4-6位数字"));

    const QString id = valueText(b.value("id"));
    Meeting *m = nullptr;
    if (!id.isEmpty()) {
        m = meetingById(id);
        if (!m || m->companyCode != a->companyCode)
            return fail("2001", QStringLiteral("会议不存在"));
        if (m->hostUserId != a->userId)
            return fail("2005", QStringLiteral("仅主持人可修改会议"));
        if (!m->activityId.isEmpty())
            return fail("2006", QStringLiteral("活动会议请在活动系统中修改"));
    } else {
        Meeting fresh;
        fresh.companyCode = a->companyCode;
        fresh.hostUserId = a->userId;
        do
            fresh.meetingCode = newDigits(9);
        while (meetingByCode(fresh.meetingCode));
        fresh.meetingId = newDigits(20);
        m_meetings.append(fresh);
        m = &m_meetings.last();
    }
    m->subject = subject;
    m->start = start;
    m->end = end;
    m->password = password;
    if (!quick) {
        m->settings.insert("autoInWaitingRoom", isTrue(b.value("enableWaitingRoom")));
        m->settings.insert("allowInBeforeHost", isTrue(b.value("enterBeforeHost")));
        m->settings.insert("muteEnableJoin", isTrue(b.value("muteEnableJoin")));
        m->settings.insert("allowScreenSharedWatermark", isTrue(b.value("enableWatermark")));
        const int recordType = b.value("recordType").toInt();
        m->settings.insert("autoRecordType", !isTrue(b.value("enableRecord")) ? "none"
                                             : recordType == 2                ? "cloud"
                                             : recordType == 1                ? "local"
                                                                              : "none");
        if (b.contains("enableLive"))
            m->enableLive = isTrue(b.value("enableLive"));
        m->liveConfig = QJsonObject{{"enableLiveReplay", isTrue(b.value("enableLiveReplay"))},
                                    {"enableLiveIm", isTrue(b.value("enableLiveIm"))},
                                    {"liveSubject", str(b, "liveSubject")},
                                    {"liveSummary", str(b, "liveSummary")},
                                    {"livePassword", str(b, "livePassword")}};
        QJsonArray guests;
        for (const QJsonValue &g : b.value("guest").toArray())
            guests.append(QJsonObject{{"guestName", g.toObject().value("personName").toString()},
                                      {"phoneNumber", g.toObject().value("telephone").toString()}});
        m->guests = guests;
    }
    event(QStringLiteral("%1 meeting %2 \"%3\"")
              .arg(id.isEmpty() ? "created" : "changed", m->meetingCode, m->subject));
    return ok(QJsonObject{{"meetingId", m->meetingId},
                          {"meetingCode", m->meetingCode},
                          {"subject", m->subject},
                          {"startTime", double(m->start)},
                          {"endTime", double(m->end)},
                          {"joinUrl", joinUrl(*m)}});
}

Reply Backend::deleteMeeting(const Call &c)
{
    QString code, msg;
    const Account *a = sessionAccount(c, serviceTokenOf(c, true), &code, &msg);
    if (!a)
        return fail(code, msg);
    const QStringList keys = param(c, "meetingCodes").split(',', Qt::SkipEmptyParts);
    if (keys.isEmpty())
        return fail("400", QStringLiteral("会议号不能为空"));
    QVector<QString> ids;
    for (const QString &k : keys) {
        // the list's menu sends the meeting id, other callers the number
        const Meeting *m = meetingById(k.trimmed());
        if (!m)
            m = meetingByCode(k.trimmed());
        if (!m || m->companyCode != a->companyCode)
            return fail("2001", QStringLiteral("会议不存在"));
        if (m->hostUserId != a->userId)
            return fail("2005", QStringLiteral("仅主持人可关闭会议"));
        ids.append(m->meetingId);
    }
    for (const QString &id : ids) {
        for (int i = 0; i < m_meetings.size(); ++i)
            if (m_meetings[i].meetingId == id) {
                event(QStringLiteral("cancelled meeting %1 \"%2\"")
                          .arg(m_meetings[i].meetingCode, m_meetings[i].subject));
                m_meetings.remove(i);
                break;
            }
    }
    return ok(true);
}

Reply Backend::invitation(const Call &c)
{
    QString code, msg;
    const Account *a = sessionAccount(c, serviceTokenOf(c, true), &code, &msg);
    if (!a)
        return fail(code, msg);
    const Meeting *m = meetingByCode(param(c, "meetingCode"));
    if (!m)
        return fail("2001", QStringLiteral("会议不存在"));
    const QDateTime s = QDateTime::fromSecsSinceEpoch(m->start);
    const QDateTime e = QDateTime::fromSecsSinceEpoch(m->end);
    const int offset = s.offsetFromUtc();
    const QString zone = QStringLiteral("(GMT%1%2:%3)")
                             .arg(offset < 0 ? '-' : '+')
                             .arg(qAbs(offset) / 3600, 2, 10, QChar('0'))
                             .arg(qAbs(offset) % 3600 / 60, 2, 10, QChar('0'));
    const QString time = s.date() == e.date() ? QStringLiteral("%1 %2-%3 %4")
                                                    .arg(s.toString("yyyy/MM/dd"), s.toString("hh:mm"),
                                                         e.toString("hh:mm"), zone)
                                              : QStringLiteral("%1 %2-%3 %4 %5")
                                                    .arg(s.toString("yyyy/MM/dd"), s.toString("hh:mm"),
                                                         e.toString("yyyy/MM/dd"), e.toString("hh:mm"), zone);
    const QString inviter = a->meetingPersonName == "Vesk" ? a->personName : a->meetingPersonName;
    return ok(QJsonObject{{"personName", inviter},
                          {"rootNum", m->meetingCode},
                          {"meetingName", m->subject},
                          {"onlineAddress", joinUrl(*m)},
                          {"meetingTime", time},
                          {"password", m->password}});
}

Reply Backend::maxPeople(const Call &c)
{
    QString code, msg;
    const Account *a = sessionAccount(c, c.query.value("access_token"), &code, &msg);
    if (!a)
        return fail(code, msg);
    const Company *co = company(a->companyCode);
    return ok(co ? co->maxPeople : 300);
}

Reply Backend::modifyUserName(const Call &c)
{
    QString code, msg;
    Account *a = sessionAccount(c, serviceTokenOf(c, true), &code, &msg);
    if (!a)
        return fail(code, msg);
    const QString name = param(c, "userName").trimmed();
    if (name.isEmpty())
        return fail("400", QStringLiteral("名称不能为空"));
    if (name.size() > 20)
        return fail("400", QStringLiteral("名称不能超过20个字符"));
    a->meetingPersonName = name;
    event(QStringLiteral("%1 / %2 renamed to %3").arg(a->companyCode, a->userName, name));
    return ok(true);
}

Reply Backend::meetingSummary(const Call &c)
{
    const QString token = c.query.value("access_token");
    if (token.isEmpty())
        return unauthorized("Full authentication is required to access this resource");
    if (!serviceTokenValid(token))
        return unauthorized("Invalid access token: " + token);
    const Meeting *m = meetingByCode(c.query.value("meetingCode"));
    if (!m)
        return fail("2001", QStringLiteral("会议不存在"));
    return ok(QJsonObject{{"meetingId", m->meetingId},
                          {"meetingCode", m->meetingCode},
                          {"meetingType", m->summaryType},
                          {"subject", m->subject},
                          {"startTime", double(m->start)},
                          {"endTime", double(m->end)},
                          {"joinUrl", joinUrl(*m)}});
}

Reply Backend::phoneVerifyCode(const Call &c)
{
    const QString token = c.query.value("access_token");
    if (token.isEmpty())
        return unauthorized("Full authentication is required to access this resource");
    if (!serviceTokenValid(token))
        return unauthorized("Invalid access token: " + token);
    const QString phone = c.query.value("telephone").trimmed();
    const QString country = c.query.value("mobileCountryCode").trimmed();
    if (!QRegularExpression("^\\+\\d{1,4}$").match(country).hasMatch())
        return fail("400", QStringLiteral("国际区号格式不正确"));
    const QString pattern = country == "+86" ? "^1\\d{10}$" : "^\\d{5,15}$";
    if (!QRegularExpression(pattern).match(phone).hasMatch())
        return fail("400", QStringLiteral("手机号格式不正确"));
    sendSms(phone, country);
    return ok(true);
}

// --- activities ----------------------------------------------------------------

Reply Backend::activityInfo(const Call &c)
{
    const QString token = serviceTokenOf(c, true);
    if (token.isEmpty())
        return unauthorized("Full authentication is required to access this resource");
    if (!serviceTokenValid(token))
        return unauthorized("Invalid access token: " + token);
    QJsonArray result;
    for (const QString &id : param(c, "meetingIds").split(',', Qt::SkipEmptyParts)) {
        const Meeting *m = meetingById(id.trimmed());
        if (!m || m->activityId.isEmpty())
            continue;
        result.append(QJsonObject{{"id", m->activityId},
                                  {"activityName", m->activityName},
                                  {"businessType", "01"},
                                  {"meetingId", m->meetingId},
                                  {"meetingCode", m->meetingCode},
                                  {"startTime", double(m->start)},
                                  {"endTime", double(m->end)}});
    }
    return ok(result);
}

Reply Backend::activityApprove(const Call &c)
{
    const QString token = serviceTokenOf(c, true);
    if (token.isEmpty())
        return unauthorized("Full authentication is required to access this resource");
    if (!serviceTokenValid(token))
        return unauthorized("Invalid access token: " + token);
    const QJsonObject b = QJsonDocument::fromJson(c.body).object();
    const QString phone = str(b, "telephone");
    Meeting *m = meetingById(str(b, "meetingId"));
    if (!m)
        m = meetingByCode(str(b, "meetingId"));
    auto refuse = [this](const QString &code, const QString &msg, const QJsonObject &result) {
        QJsonObject o{{"success", false}, {"errorCode", code}, {"errorMsg", msg}, {"result", result}};
        Reply r;
        r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
        return r;
    };
    if (!m || m->expired || m->admissionCode == "111")
        return refuse("111", QStringLiteral("当前会议号已失效"), QJsonObject());
    if (m->activityId.isEmpty())
        return ok(QJsonObject{{"approved", true}});
    QString state = m->participants.value(phone);
    if (state.isEmpty() && !phone.isEmpty() && registerCodes().contains(m->admissionCode))
        state = m->participants[phone] = "registerOnly";
    else if (state.isEmpty() && !phone.isEmpty() && signCodes().contains(m->admissionCode))
        state = m->participants[phone] = "sign";
    if (phone.isEmpty() || state.isEmpty()) {
        const QString code = m->admissionCode.isEmpty() ? QStringLiteral("010") : m->admissionCode;
        return refuse(
            code, code == "010" ? QStringLiteral("当前手机号未在参会名单") : QStringLiteral("入会认证未通过"),
            QJsonObject());
    }
    if (state == "admitted")
        return ok(QJsonObject{{"approved", true}});
    return admissionStep(*m, phone, state);
}

// Refuses with the step still to do and the page that does it; opening the
// page (as scanning its QR code does) completes the step.
Reply Backend::admissionStep(Meeting &m, const QString &phone, const QString &state)
{
    const bool registering = state != "sign";
    const QString step = registering ? "a" : "s";
    QString linkToken;
    for (auto it = m_admissionLinks.begin(); it != m_admissionLinks.end(); ++it)
        if (it->meetingId == m.meetingId && it->phone == phone && it.key().startsWith(step))
            linkToken = it.key();
    if (linkToken.isEmpty()) {
        linkToken = step + newToken(9);
        m_admissionLinks.insert(linkToken, AdmissionLink{m.meetingId, phone});
    }
    const QString url = fill(QStringLiteral("{base}/%1/%2").arg(step, linkToken.mid(1)));
    event(QStringLiteral("activity %1: %2 must %3; open %4 to do it")
              .arg(m.meetingCode, phone, registering ? "register" : "sign the letter", url));
    // A meeting with an admission code of its own answers it for its step.
    QString code = registering ? QStringLiteral("005") : QStringLiteral("030");
    if (state == "registerOnly")
        code = registerCodes().contains(m.admissionCode) ? m.admissionCode : QStringLiteral("001");
    else if (state == "sign" && signCodes().contains(m.admissionCode))
        code = m.admissionCode;
    QJsonObject o{
        {"success", false},
        {"errorCode", code},
        {"errorMsg", registering ? QStringLiteral("请先完成活动报名") : QStringLiteral("请先签署承诺函")},
        {"result", registering
                       ? QJsonObject{{"activityShortUrl", url}, {"signatureUrl", ""}, {"signatureId", ""}}
                       : QJsonObject{{"activityShortUrl", ""},
                                     {"signatureUrl", url},
                                     {"signatureId", "SIG" + m.activityId.right(4) + phone.right(4)}}}};
    Reply r;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
}

Reply Backend::admissionPage(const Call &c)
{
    Reply r;
    r.contentType = "text/html;charset=UTF-8";
    const QString step = c.path.mid(1, 1);
    auto it = m_admissionLinks.find(step + lastSegment(c.path));
    Meeting *m = it == m_admissionLinks.end() ? nullptr : meetingById(it->meetingId);
    if (!m) {
        r.status = 404;
        r.body = htmlPage(QStringLiteral("链接已失效"), QStringLiteral("请返回客户端重新获取。"));
        return r;
    }
    QString &state = m->participants[it->phone];
    if (step == "a" && (state == "register" || state == "registerOnly")) {
        state = state == "register" ? "sign" : "admitted";
        event(QStringLiteral("activity %1: %2 registered").arg(m->activityId, it->phone));
    } else if (step == "s" && state == "sign") {
        state = "admitted";
        event(QStringLiteral("activity %1: %2 signed the letter").arg(m->activityId, it->phone));
    }
    r.body = step == "a" ? htmlPage(QStringLiteral("报名成功"),
                                    QStringLiteral("您已报名“%1”，请返回客户端继续。").arg(m->activityName))
                         : htmlPage(QStringLiteral("签署完成"),
                                    QStringLiteral("承诺函已签署，请返回客户端加入会议。"));
    return r;
}

Reply Backend::joinPage(const Call &c)
{
    Reply r;
    r.contentType = "text/html;charset=UTF-8";
    const Meeting *m = meetingByCode(lastSegment(c.path));
    if (!m) {
        r.status = 404;
        r.body = htmlPage(QStringLiteral("会议不存在"), QString());
        return r;
    }
    r.body =
        htmlPage(m->subject, QStringLiteral("会议号：%1，请使用Vesk云会议客户端加入。").arg(m->meetingCode));
    return r;
}

Reply Backend::ssoPage(const Call &)
{
    Reply r;
    r.contentType = "text/html;charset=UTF-8";
    r.body = htmlPage(QStringLiteral("Vesk云会议"), QStringLiteral("登录成功。"));
    return r;
}

Reply Backend::activityPage(const Call &c)
{
    Reply r;
    r.contentType = "text/html;charset=UTF-8";
    const QString id = c.query.value("activityId");
    for (const Meeting &m : m_meetings)
        if (!id.isEmpty() && m.activityId == id) {
            r.body = htmlPage(
                m.activityName,
                QStringLiteral("活动编号 %1，关联会议 %2（%3）。").arg(id, m.subject, m.meetingCode));
            return r;
        }
    r.status = 404;
    r.body = htmlPage(QStringLiteral("活动不存在"), QString());
    return r;
}

namespace {

// The installer the archive carries: a script, kept executable, that records
// how the client started it (program, argument count, each argument) into
// $VESK_INSTALLER_RECORD, or beside itself, and ends.
QByteArray installerScript(const QString &version)
{
    return QStringLiteral("#!/bin/sh\n"
                          "# Vesk云会议 %1 stand-in installer\n"
                          "record=\"${VESK_INSTALLER_RECORD:-$(dirname \"$0\")/installer-started.txt}\"\n"
                          "{\n"
                          "  printf 'program=%s\\n' \"$0\"\n"
                          "  printf 'count=%s\\n' \"$#\"\n"
                          "  for argument in \"$@\"; do printf 'argument=[%s]\\n' \"$argument\"; done\n"
                          "  printf 'end\\n'\n"
                          "} >> \"$record\"\n")
        .arg(version)
        .toUtf8();
}

} // namespace

// The private half of the client's built-in test update key; only the
// stand-in signs with it.
const char updateTestKey[] = "-----BEGIN PRIVATE KEY-----\n"
                             "MC4CAQAwBQYDK2VwBCIEIDYdcLenM4LXcnFg+piUo6QhnFQ7XRmg9pbg59G7RviU\n"
                             "-----END PRIVATE KEY-----\n";

QByteArray Backend::updateSignature(const QByteArray &installer)
{
    const QByteArray digest = QCryptographicHash::hash(installer, QCryptographicHash::Sha256);
    BIO *bio = BIO_new_mem_buf(updateTestKey, -1);
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    const bool signed_ = key && context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                         EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                                        reinterpret_cast<const unsigned char *>(digest.constData()),
                                        size_t(digest.size())) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return signed_ ? signature.left(int(length)) : QByteArray();
}

QByteArray Backend::zipArchive(const QVector<ArchiveEntry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const ArchiveEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        info.setPermissions(entry.permissions);
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info) || file.write(entry.content) != entry.content.size())
            return QByteArray();
        file.close();
    }
    zip.close();
    return zip.getZipError() == ZIP_OK ? buffer.data() : QByteArray();
}

Reply Backend::updateArchive(const Call &)
{
    Reply r;
    r.contentType = "application/zip";
    QString latest;
    for (const QJsonValue &v : m_versions)
        if (latest.isEmpty() || compareVersions(str(v.toObject(), "version"), latest) > 0)
            latest = str(v.toObject(), "version");
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther;
    const QByteArray installer = installerScript(latest);
    r.body = zipArchive({{"VeskLiveMeeting_Windows_UpdateInstaller.exe", installer, executable},
                         {"VeskLiveMeeting_Windows_UpdateInstaller.exe.sig", updateSignature(installer)}});
    if (r.body.isEmpty()) {
        r.status = 500;
        r.contentType = "text/plain;charset=UTF-8";
        r.body = "could not build the update archive";
    }
    return r;
}

Reply Backend::updateNotesPage(const Call &)
{
    Reply r;
    r.contentType = "text/html;charset=UTF-8";
    QString notes;
    for (const QJsonValue &v : m_versions)
        notes +=
            QStringLiteral("V%1：%2 ").arg(str(v.toObject(), "version"), str(v.toObject(), "updateContent"));
    r.body = htmlPage(QStringLiteral("Vesk云会议更新说明"), notes.trimmed());
    return r;
}

// --- versions ------------------------------------------------------------------

Reply Backend::lastVersion(const Call &c)
{
    if (param(c, "appType") != "7")
        return fail("400", QStringLiteral("应用类型不存在"));
    const QString current = param(c, "version");
    QVector<QJsonObject> newer;
    for (const QJsonValue &v : m_versions) {
        const QJsonObject o = v.toObject();
        if (current.isEmpty() || compareVersions(str(o, "version"), current) > 0)
            newer.append(o);
    }
    std::stable_sort(newer.begin(), newer.end(), [](const QJsonObject &x, const QJsonObject &y) {
        return compareVersions(str(x, "version"), str(y, "version")) > 0;
    });
    QJsonArray result;
    for (const QJsonObject &o : newer)
        result.append(QJsonObject{
            {"version", str(o, "version")}, {"updateContent", str(o, "updateContent")}, {"appType", "7"}});
    return ok(result);
}

void Backend::addVersion(const QString &version, const QString &updateContent)
{
    m_versions.append(QJsonObject{{"version", version}, {"updateContent", updateContent}});
}

QString Backend::demoInfo() const
{
    static const char *types[] = {"", "企业版", "监管版", "金融版"};
    QStringList lines;
    for (const Account &a : m_accounts) {
        const Company *co = nullptr;
        for (const Company &c : m_companies)
            if (c.code == a.companyCode)
                co = &c;
        QString kind = co ? QString::fromUtf8(types[companyType(*co)]) : QString();
        if (co && (!co->otherCtrl.contains("00") || !co->modules.split(',').contains("4")))
            kind += QStringLiteral("，未开通服务");
        lines << QStringLiteral("company %1 (%2, %3)  account %4  password %5  phone %6")
                     .arg(a.companyCode, co ? co->name : QString(), kind, a.userName, a.password,
                          a.mobile.isEmpty() ? QStringLiteral("none (asks for a phone number)") : a.mobile);
    }
    lines << QStringLiteral("WeChat QR sign-in binds to %1 / %2 (open the QR address to scan it)")
                 .arg(m_wxCompany, m_wxUser);
    static const QMap<QString, QString> steps{
        {"admitted", "admitted"}, {"register", "must register (005)"}, {"sign", "must sign (030)"}};
    for (const Meeting &m : m_meetings) {
        if (m.phoneVerification)
            lines << QStringLiteral("meeting %1 \"%2\": guests verify a phone by SMS code first")
                         .arg(m.meetingCode, m.subject);
        if (m.guestLoginStatus != 0)
            lines << QStringLiteral("meeting %1 \"%2\": guest token answers loginStatus %3")
                         .arg(m.meetingCode, m.subject)
                         .arg(m.guestLoginStatus);
        if (m.activityId.isEmpty())
            continue;
        QStringList people;
        for (auto it = m.participants.begin(); it != m.participants.end(); ++it)
            people << it.key() + " " + steps.value(it.value(), it.value());
        QString others = QStringLiteral("not on the list (010)");
        if (registerCodes().contains(m.admissionCode))
            others =
                QStringLiteral("must register (%1, admitted once the page is opened)").arg(m.admissionCode);
        else if (signCodes().contains(m.admissionCode))
            others = QStringLiteral("must sign (%1, admitted once the page is opened)").arg(m.admissionCode);
        else if (!m.admissionCode.isEmpty())
            others = QStringLiteral("refused (%1)").arg(m.admissionCode);
        lines << QStringLiteral("activity meeting %1 \"%2\"%3: %4%5other phones %6")
                     .arg(m.meetingCode, m.subject, m.expired ? QStringLiteral(" (expired, 111)") : QString(),
                          people.join(", "), people.isEmpty() ? QString() : QStringLiteral("; "), others);
    }
    return lines.join('\n');
}

} // namespace devservice
