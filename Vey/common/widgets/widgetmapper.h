#pragma once
// An object mapper whose objects are widgets: each new widget is offered to the receivers of
// widgetAdded and, when none of them gave it a parent, appended to the layout.
#include "common/widgets/objectmapper.h"

class QLayout;
class QWidget;

namespace tessarine {

class VEY_EXPORT WidgetMapper : public ObjectMapper {
    Q_OBJECT
public:
    explicit WidgetMapper(QObject* parent = nullptr);

    QLayout* layout() const;
    // Widgets made so far stay where they are.
    void setLayout(QLayout* layout);

Q_SIGNALS:
    void widgetAdded(QWidget* widget, const QModelIndex& idx);
    void widgetRemoved(QWidget* widget, const QModelIndex& idx);

protected:
    bool initialized() override;
    QObject* createInstance() override;
    void postPopulateHook(tessarine::ObjectMapper::MappedObject& entry) override;
    void objectRemovedHook(const tessarine::ObjectMapper::MappedObject& entry) override;

private:
    QLayout* layout_ = nullptr;
};

} // namespace tessarine
