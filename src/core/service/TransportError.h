#pragma once

#include "core/base/UserFacingError.h"

#include <QNetworkReply>

// A request that got no HTTP answer at all: no connection, a timeout, an aborted transfer. The
// message is Qt's own text for the failure; `code()` tells a cancellation from the rest.
class TransportError : public UserFacingError {
public:
    TransportError(QNetworkReply::NetworkError code, QString message)
        : UserFacingError(std::move(message))
        , m_code(code)
    {
    }

    // Qt reports its own transfer timeout as a cancellation, so the callers that keep a time
    // limit report it with this error instead.
    static TransportError timeout()
    {
        return TransportError(QNetworkReply::TimeoutError, u"Operation timed out"_qs);
    }

    // A failure of the connection itself (network or proxy), as opposed to the errors Qt also
    // files for an answer whose HTTP status is a failure, which are answers to judge.
    static bool isTransportFailure(QNetworkReply::NetworkError code) noexcept
    {
        return code != QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied;
    }

    QNetworkReply::NetworkError code() const noexcept { return m_code; }
    bool isCancellation() const noexcept { return m_code == QNetworkReply::OperationCanceledError; }

private:
    QNetworkReply::NetworkError m_code;
};
