#pragma once
// A playlists tab over the session of the playlist models' fixture (the loopback server's demo
// library of playlists 1, 2, 9, 20, 21 and 22), shown on its own, and the ways the operator and
// other clients act on it.
#include "playlist_models/playlist_models_fixture.h"

#include "common/mediaviews/playlistrow.h"
#include "common/mediaviews/playlistscontrols.h"
#include "common/mediaviews/playlistsheader.h"
#include "common/mediaviews/playlistsmenu.h"
#include "common/mediaviews/playliststab.h"
#include "common/mediaviews/playlistsview.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/zvlabel.h"
#include "support/patience.h"

#include <QtCore/QDir>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

namespace tessarine::test {

class PlaylistsTabTest : public PlaylistModelsTest {
protected:
    void TearDown() override {
        tab.reset();
        PlaylistModelsTest::TearDown();
    }

    // The tab shown at a usable size, with the rows of every playlist of the replica.
    void showTab(PlaylistTabConfig config = {}) {
        tab = std::make_unique<PlaylistsTab>(nullptr, config);
        tab->resize(520, 640);
        tab->show();
        tab->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        ASSERT_TRUE(waitForRowCount(session->playlistLibraryModel()->rowCount()));
    }
    bool waitForRowCount(int count) {
        return QTest::qWaitFor([&] { return view()->rows().size() == count; },
                               tessarine::testing::patienceMs(10000));
    }
    PlaylistsView* view() const { return tab->view(); }
    PlaylistRow* row(int number) const { return view()->row(number); }
    template <typename Widget>
    static Widget* part(const PlaylistRow* row, const char* suffix) {
        return row->findChild<Widget*>(row->objectName() + QLatin1String(suffix));
    }
    static bool editing(const PlaylistRow* row) {
        return part<StringEdit>(row, "-editor")->isVisible();
    }
    static QString selectedProperty(const QWidget* widget) {
        return widget->property("selected").toString();
    }
    // "number:label:count" of every row, in order.
    std::string rowsText() const {
        std::string text;
        for (const PlaylistRow* r : view()->rows()) {
            text += (text.empty() ? "" : " ") + std::to_string(r->playlistNumber()) + ":" +
                    part<ElidedLabel>(r, "-name")->fullText().toStdString() + ":" +
                    part<ZvLabel>(r, "-count")->text().toStdString();
        }
        return text;
    }
    // A left press and release on the row's title, away from its collapse button.
    static void clickRow(PlaylistRow* row) {
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
    }

    std::unique_ptr<PlaylistsTab> tab;
};

// One playlist of the library table as the rows read it (label, duration, count, number, name).
inline std::unique_ptr<QStandardItemModel> playlistTable(int number, const QString& name,
                                                         double seconds, int entries) {
    auto model = std::make_unique<QStandardItemModel>(1, 7);
    model->setData(model->index(0, 1), QString::number(number) + QStringLiteral(": ") + name);
    model->setData(model->index(0, 2), seconds);
    model->setData(model->index(0, 3), entries);
    model->setData(model->index(0, 4), number);
    model->setData(model->index(0, 5), name);
    return model;
}

} // namespace tessarine::test
