#pragma once
// Answers the next file chooser from the event loop it runs: with a path, or cancelled when the
// path is empty. Notes the chooser's caption and the file it proposed.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

namespace tessarine::test {

class FileChooserAnswer : public QObject {
public:
    explicit FileChooserAnswer(const QString& path) : path_(path) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            poll_.stop();
            seen = true;
            caption = chooser->windowTitle();
            const QStringList selected = chooser->selectedFiles();
            proposal = selected.isEmpty() ? QString() : selected.first();
            if (path_.isEmpty()) {
                chooser->reject();
                return;
            }
            // Typed, as the operator would: the chooser's own selection follows its folder
            // listing, which is read in the background.
            if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path_);
            // Through the base: the chooser's own accept() is protected.
            static_cast<QDialog*>(chooser)->accept();
        });
        poll_.start(10);
    }
    bool seen = false;
    QString caption;
    QString proposal;

private:
    QString path_;
    QTimer poll_;
};

} // namespace tessarine::test
