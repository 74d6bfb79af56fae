// A program that uses the single instance channel as garvish does: the primary prints
// "primary" and then one line per message it receives, until a message holds "--quit";
// a later start hands over its arguments and exits 0. Usage: probe FOLDER ARGS...
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "foundation/log.h"
#include "qt/single_instance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    garvish::setLogSink(std::make_shared<garvish::StderrLogSink>());
    garvish::InstanceMessage message;
    // File names as bytes, as garvish takes them.
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] == '-')
            message.arguments << QString::fromLocal8Bit(argv[i]);
        else
            message.files << QFile::encodeName(QDir::currentPath()) + '/' + argv[i];
    }
    garvish::SingleInstance instance(app.arguments().value(1));
    switch (instance.start(message)) {
        case garvish::SingleInstance::Role::HandedOver:
            std::printf("handed over\n");
            return 0;
        case garvish::SingleInstance::Role::Failed:
            std::fprintf(stderr, "failed: %s\n", qPrintable(instance.errorString()));
            return 1;
        case garvish::SingleInstance::Role::Primary:
            break;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("primary\n");
    QObject::connect(&instance, &garvish::SingleInstance::messageReceived,
                     [&](const garvish::InstanceMessage& m) {
                         std::printf("received %s | %s\n", qPrintable(m.arguments.join(' ')),
                                     m.files.join(' ').constData());
                         if (m.arguments.contains("--quit")) app.quit();
                     });
    instance.startDelivering();
    return app.exec();
}
