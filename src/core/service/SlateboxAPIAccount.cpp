// The two account endpoints of SlateboxAPI: the sign-in code exchange and the current user.

#include "core/service/SlateboxAPI.h"

#include <QJsonObject>

#include "core/base/JsonFields.h"
#include "core/service/AccountUser.h"
#include "core/service/DeviceExchange.h"

// Braced lists stay out of the coroutine bodies: GCC 12 miscompiles initializer lists there.
namespace {

// Posted as {"code": …, "verifier": …} through the string-map overload of `post`.
QMap<QString, QString> exchangeBody(const QString &code, const QString &verifier)
{
    return {{QStringLiteral("code"), code}, {QStringLiteral("verifier"), verifier}};
}

// Built once and returned by reference, so the coroutines pass status lists without a braced list
// in their bodies.
const QList<int> &created()
{
    static const QList<int> statuses{201};
    return statuses;
}

const QList<int> &ok()
{
    static const QList<int> statuses{200};
    return statuses;
}

} // namespace

QCoro::Task<DeviceExchange> SlateboxAPI::deviceExchange(QString code, QString verifier) const
{
    // A copy is taken before the first suspension, so a temporary SlateboxAPI may be awaited
    // later.
    const SlateboxAPI api = *this;
    const APIResponse response =
        co_await api.post(QStringLiteral("v1/auth/device/exchange"), exchangeBody(code, verifier));
    // Only 201 passes; any other status throws before the body is decoded.
    api.check(response, created());
    const QJsonObject answer = JsonFields::object(response.body);
    // The token and the account come from the answer's "token" string and "user" object.
    co_return DeviceExchange{JsonFields::requireString(answer, u"token"),
                             AccountUser::fromJson(JsonFields::requireObject(answer, u"user"))};
}

QCoro::Task<AccountUser> SlateboxAPI::me() const
{
    const SlateboxAPI api = *this;
    const APIResponse response = co_await api.get(QStringLiteral("v1/me"));
    api.check(response, ok());
    co_return AccountUser::fromJson(
        JsonFields::requireObject(JsonFields::object(response.body), u"user"));
}
