#pragma once

class QThreadPool;

// The threads git work runs on, apart from the shared pool. A network operation holds its thread
// while the remote is slow (up to the read timeout when it stops answering), and must not hold
// up the work of the shared pool: reading a project, decoding images, hashing files.
namespace GitThreadPool {

// Created on first use and kept for the life of the process; safe from any thread.
QThreadPool *instance();

} // namespace GitThreadPool
