#pragma once

#include <chrono>

#include <QtGlobal>

class QNetworkAccessManager;

// The one network manager of the process for whole-body API calls and media downloads. It lives
// on the UI thread; tests may put their own in its place.
namespace SharedNetwork {

// Created on first use, owned by the application object (or by the process when there is none).
QNetworkAccessManager *manager();
// Replaces the shared manager until called again with nullptr; the caller keeps ownership.
void setManager(QNetworkAccessManager *manager);
// Ends every request of the shared manager still under way, and those the resumed calls start.
// Each finishes at once with OperationCanceledError, so the calls awaiting them resume and end
// there and then instead of staying suspended for good when the program quits.
void abortAll();

inline constexpr std::chrono::seconds defaultTransferTimeout{60};

// The longest wait for more bytes of an answer, set on every API request.
std::chrono::milliseconds transferTimeout();
// For tests, which cannot wait a minute for a silent service.
void setTransferTimeout(std::chrono::milliseconds timeout);

// The longest whole answer of an API call (InputLimits::serviceResponseBytes unless replaced).
qint64 responseLimit();
// For tests, which cannot send an answer of the real limit's size.
void setResponseLimit(qint64 bytes);

} // namespace SharedNetwork
