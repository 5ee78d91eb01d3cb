#pragma once
// Lets the one QML engine make delegates that a view asks for ahead of need (a list's cache
// buffer) in slices from the event loop, instead of all at once inside the model signal that
// asked for them: a reset of a list that makes hundreds of delegates then no longer holds the
// GUI thread in one stretch. Delegates a view needs on screen are still made at once.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtQml/QQmlIncubationController>

class QTimer;

namespace tessarine {

class VEY_EXPORT SlicedIncubationController : public QObject, public QQmlIncubationController {
    Q_OBJECT
public:
    // The longest the engine incubates in one turn of the event loop.
    static constexpr int kSliceMs = 5;

    explicit SlicedIncubationController(QObject* parent = nullptr);

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void incubateSlice();

    QTimer* timer_;
};

} // namespace tessarine
