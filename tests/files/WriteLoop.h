#pragma once
// The files the kill test has a helper process write over and over: one of
// every kind the program writes, each in two complete versions (A and B).

#include <QString>
#include <QStringList>

namespace pj::test {

// The files, relative to the folder they are written in.
QStringList writtenFiles();

// Prepares what the writers copy from (mask files to pack) below `folder`.
bool prepareSources(const QString& folder);

// Writes every file of version `b` (false: A) in `folder`; false on a failure.
bool writeAll(const QString& folder, bool b);

}  // namespace pj::test
