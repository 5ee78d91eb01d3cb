#pragma once
// The slot panel widget on the program's QML engine, shown at a fixed size, with ways to find
// its items by object name and to act on them as the operator does.
#include "slot_panel_fixture.h"

#include "common/mediaviews/mediaslotpanel.h"

#include <gtest/gtest.h>

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <memory>

namespace tessarine::test {

class SlotPanelDriver {
public:
    SlotPanelDriver() {
        panel_ = std::make_unique<MediaSlotPanel>();
        panel_->resize(900, 560);
        panel_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        EXPECT_EQ(panel_->status(), QQuickWidget::Ready);
        EXPECT_TRUE(panel_->rootObject());
    }

    MediaSlotPanel* widget() const { return panel_.get(); }
    QQuickItem* root() const { return panel_->rootObject(); }
    // Delegates of views are visual children only: the walk goes through both trees.
    QQuickItem* item(const char* name) const {
        return root() ? find(root(), QLatin1String(name)) : nullptr;
    }
    static QQuickItem* find(QQuickItem* from, QLatin1String name) {
        if (from->objectName() == name)
            return from;
        for (QQuickItem* child : from->childItems())
            if (QQuickItem* found = find(child, name))
                return found;
        for (QQuickItem* child : from->findChildren<QQuickItem*>(Qt::FindDirectChildrenOnly))
            if (QQuickItem* found = find(child, name))
                return found;
        return nullptr;
    }
    QVariant rootProperty(const char* name) const {
        return root() ? root()->property(name) : QVariant();
    }
    bool showsSlot() const { return rootProperty("isSlot").toBool(); }

    QPoint centreOf(QQuickItem* item) const {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem* item) const {
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isVisible()) << item->objectName().toStdString();
        QTest::mouseClick(panel_.get(), Qt::LeftButton, {}, centreOf(item));
    }
    // Chooses a side entry ("color", "geometry", ...) with a click.
    void openPage(const char* entry) const {
        const QByteArray name = QByteArray("single-media-side-panel-") + entry;
        ASSERT_NO_FATAL_FAILURE(click(item(name.constData())));
    }
    // The bar of a slider row, moved as a drag would move it.
    void dragSliderTo(const char* slider, double value) const {
        const QByteArray name = QByteArray(slider) + "-bar";
        QQuickItem* bar = item(name.constData());
        ASSERT_TRUE(bar) << name.constData();
        ASSERT_TRUE(bar->isEnabled()) << name.constData();
        bar->setProperty("value", value);
    }
    double sliderValue(const char* slider) const {
        QQuickItem* row = item(slider);
        return row ? row->property("value").toDouble() : qQNaN();
    }

private:
    std::unique_ptr<MediaSlotPanel> panel_;
};

// The panel shown while the preview plays slot 2 of collection 1 ("Colour bars").
class SlotPanelShownTest : public SlotPanelServerTest {
protected:
    void SetUp() override {
        SlotPanelServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(playSlotOnPreview(1, 2));
        driver = std::make_unique<SlotPanelDriver>();
        ASSERT_TRUE(waitFor([&] { return driver->showsSlot(); })) << "the panel shows no slot";
    }
    void TearDown() override {
        driver.reset();
        SlotPanelServerTest::TearDown();
    }

    std::unique_ptr<SlotPanelDriver> driver;
};

} // namespace tessarine::test
