#pragma once
// Shared set-up of the fuzz targets: the application object the decoders and
// fonts need, and a private scratch folder for readers that take a path.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace pj::fuzz {

// Starts the headless application object and the imaging layer once.
void startApplication();

// A folder of this process only; targets overwrite their few fixed names on
// every input.
const QString& scratchFolder();

// Writes bytes to a file in the scratch folder and returns its path.
QString writeScratch(const QString& name, const QByteArray& bytes);

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace pj::fuzz
