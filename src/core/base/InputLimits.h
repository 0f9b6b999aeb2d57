#pragma once

#include <QtGlobal>

// Bounds on work done for input the app does not control: a cloned project's files, the agent's
// stream and the service's answers. Each is far above anything a real project or turn produces,
// and low enough that hostile input cannot stall the UI thread or exhaust memory. Input over a
// limit is refused with a message in place of the content, never cut silently.
namespace InputLimits {

// A project text file held in memory and edited. Real sources are a few hundred KB at most; a
// larger file opens read-only and stays out of what is sent to the agent.
inline constexpr qint64 projectTextFileBytes = 16 * 1024 * 1024;

// One file of a project's recovery journal read back on open: a text at the limit above and a
// header line naming its path, commit, time and checksum.
inline constexpr qint64 recoveryEntryBytes = projectTextFileBytes + 64 * 1024;

// One line of the agent's stream. An edit event carries a whole file as one JSON string, so this
// leaves room for a file at the limit above with every character escaped.
inline constexpr qint64 agentStreamLineBytes = 128 * 1024 * 1024;

// One JSON answer of the service (project lists, takes, model catalogue). The largest real answer
// is a 300-shot cut's takes, well under 1 MB.
inline constexpr qint64 serviceResponseBytes = 32 * 1024 * 1024;

// One rendered take downloaded into the media cache. Proxy takes are a few MB; full renders of a
// long shot stay under a few hundred MB.
inline constexpr qint64 mediaDownloadBytes = 2LL * 1024 * 1024 * 1024;

// Cells of one markdown table laid out in the transcript or the preview. Rendering and laying
// out a table is superlinear in its cells: measured here, 2,500 cells take ~0.5 s, 5,000 ~1.4 s
// and 10,000 ~3.5 s, all on the UI thread. 2,500 still holds a 300-shot list of 8 columns.
inline constexpr int markdownTableCells = 2500;
// Columns of one markdown table; wider tables cannot be read in a pane anyway.
inline constexpr int markdownTableColumns = 64;

// Memory one decoded image may take, in MB (QImageReader::setAllocationLimit). 256 MB holds an
// 8K RGBA frame; a decompression bomb asks for far more. Qt 6.4's own default is 128 MB (its
// warning says so), which refuses that frame, so start-up raises it to this figure.
inline constexpr int imageAllocationMegabytes = 256;

// Waiting for a git remote to accept a connection (clone, fetch, push). A reachable host answers
// in well under a second; 15 s allows a slow network and ends the wait for a dead one.
inline constexpr int gitConnectTimeoutMs = 15 * 1000;
// Silence from a git remote in the middle of a transfer. A working server's first bytes arrive
// within a few seconds, and while it packs a fetch it sends progress; 30 s without a single byte
// means it stopped answering.
inline constexpr int gitReadTimeoutMs = 30 * 1000;
// One message a later launch of the app hands to the running one over the single-instance
// socket: its URLs, one a line. A launch carries a few deep links of a few hundred bytes each;
// 16 KB holds dozens of them, and anything longer is dropped unread.
inline constexpr qint64 handOffMessageBytes = 16 * 1024;

// A name from a project, the service or the agent (a project title, a shot, a file, a
// conversation) shown in a desktop notification. A notification is a glance of two or three
// lines; 80 characters hold any real title, and a longer one is cut with "…".
inline constexpr int notificationNameChars = 80;

// The whole body of a desktop notification, before its markup characters are escaped. Three
// names and a short error message fit in 400 characters; servers wrap or cut far below that, so
// more would only be bytes on the bus.
inline constexpr int notificationBodyChars = 400;

} // namespace InputLimits
