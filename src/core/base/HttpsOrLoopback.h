#pragma once

class QUrl;

// Where the app may send a request on the service's word (a clone address, a media link): https
// to any host, and plain http only to this computer, where nobody else can read or change it.
// Anything else (file:, rtsp:, smb:, plain http to another host, …) would let the service point
// the app at local files or at a network it cannot check.
namespace HttpsOrLoopback {

// True for https with a host, and for http to localhost, 127.0.0.0/8 or ::1.
bool allows(const QUrl &url);

} // namespace HttpsOrLoopback
