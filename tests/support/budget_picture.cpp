// Writes one of the small files that cost a decoder far more than their
// size, for the checks that drive the real window:
//
//   budget-picture KIND OUT
//
// KIND: scans (a JPEG of hundreds of scans), claims120mp (a PNG whose
// header says 12 000 x 10 000), mng (an MNG claiming 13 000 x 13 000),
// ico (an icon holding a PNG that claims 13 000 x 13 000).

#include "support/BudgetPictures.h"

#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: budget-picture scans|claims120mp|mng|ico OUT\n");
        return 2;
    }
    using namespace pj::testing;
    const QByteArray kind = argv[1];
    QByteArray bytes;
    if (kind == "scans") {
        QImage picture(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 4, y * 5, 128));
        bytes = JpegWithScans(picture, JpegScans::Hundreds);
    } else if (kind == "claims120mp") {
        bytes = PngClaiming(QSize(12000, 10000));
    } else if (kind == "mng") {
        bytes = MngClaiming(QSize(13000, 13000));
    } else if (kind == "ico") {
        bytes = IcoHolding(PngClaiming(QSize(13000, 13000)));
    } else {
        std::fprintf(stderr, "budget-picture: unknown kind %s\n", argv[1]);
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "budget-picture: %s could not be written\n", argv[2]);
        return 1;
    }
    return 0;
}
