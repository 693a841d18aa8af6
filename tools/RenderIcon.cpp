// Build tool: writes the editor's icon as PNG files for the desktop, one per
// size, as OUT_DIR/<side>x<side>/apps/vasp.png (the icon theme's layout).
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "platform/qt/QtEditorIcon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR SIDE...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        if (side <= 0) return 2;
        const QString folder = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(side);
        if (!QDir().mkpath(folder) || !platform::DrawEditorIcon(side).save(folder + "/vasp.png", "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s/vasp.png\n", argv[0], folder.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
