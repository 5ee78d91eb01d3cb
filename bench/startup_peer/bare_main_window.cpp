// The peer of the start-up benchmark: a bare QMainWindow shown as the program shows its main
// window (same geometry option, same display), and nothing else.
#include <QtCore/QCommandLineParser>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption geometry(QStringLiteral("geometry"), QString(), QStringLiteral("g"));
    parser.addOption(geometry);
    parser.process(app);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$"))
            .match(parser.value(geometry));
    if (match.hasMatch())
        window.setGeometry(match.captured(3).toInt(), match.captured(4).toInt(),
                           match.captured(1).toInt(), match.captured(2).toInt());
    window.show();
    return QApplication::exec();
}
