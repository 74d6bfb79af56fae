// garvish-e2e-screen: the test machine's screen as a user sees it, from another process.
//   shot WINDOW FILE.png        the window (X id, decimal or 0x...) as it shows on screen
//   differ A.png B.png [MIN]    status 0 when at least MIN pixels (20 by default) differ,
//                               1 when fewer do, 2 when a picture cannot be read; prints
//                               the count and the box around the changed pixels
//   window TITLE                an ordinary window of another application, until killed
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int shot(const char* window, const char* file) {
    bool ok = false;
    const WId id = QString::fromLatin1(window).toULongLong(&ok, 0);
    if (!ok) {
        std::fprintf(stderr, "garvish-e2e-screen: '%s' is not a window id\n", window);
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(id);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(file), "PNG")) {
        std::fprintf(stderr, "garvish-e2e-screen: cannot keep window %s in %s\n", window, file);
        return 2;
    }
    return 0;
}

int differ(const char* first, const char* second, int least) {
    const QImage a = QImage(QString::fromLocal8Bit(first)).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(QString::fromLocal8Bit(second)).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || b.isNull()) {
        std::fprintf(stderr, "garvish-e2e-screen: cannot read %s or %s\n", first, second);
        return 2;
    }
    if (a.size() != b.size()) {
        std::printf("sizes differ: %dx%d and %dx%d\n", a.width(), a.height(), b.width(),
                    b.height());
        return 0;
    }
    int count = 0, left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] == rowB[x]) continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (count == 0)
        std::printf("0 pixels differ\n");
    else
        std::printf("%d pixels differ, within %d,%d to %d,%d\n", count, left, top, right, bottom);
    return count >= least ? 0 : 1;
}

int window(const char* title) {
    QLabel label(QString::fromLocal8Bit(title));
    label.setWindowTitle(QString::fromLocal8Bit(title));
    label.setAlignment(Qt::AlignCenter);
    label.resize(320, 200);
    label.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "shot") == 0) return shot(argv[2], argv[3]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "differ") == 0)
        return differ(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 20);
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) return window(argv[2]);
    std::fprintf(stderr,
                 "usage: garvish-e2e-screen shot WINDOW FILE.png | differ A.png B.png [MIN] |"
                 " window TITLE\n");
    return 2;
}
