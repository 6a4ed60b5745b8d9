// How long a table of 10 000 rows takes to open and to scroll from top to bottom, and how many row
// widgets it makes on the way. Runs on the offscreen platform unless told otherwise.
#include "platform/TableView.h"
#include "platform/TableViewDataSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 5;

class RowCell : public TableViewCell {
public:
    static inline int made = 0;
    RowCell() : TableViewCell(QStringLiteral("RowCell")), label(new QLabel(this)) {
        ++made;
        label->setGeometry(15, 0, 300, 44);
    }
    QLabel* label;
};

class Rows : public TableViewDataSource {
public:
    int numberOfRows(TableView&, int) override { return kRows; }
    TableViewCell* cellForRow(TableView& table, const IndexPath& path) override {
        auto* cell = static_cast<RowCell*>(table.dequeueReusableCell(QStringLiteral("RowCell")));
        if (!cell)
            cell = new RowCell;
        cell->label->setText(QStringLiteral("第%1行").arg(path.row));
        return cell;
    }
    // Every fifth row, counting from row 0, is 88 high and the others 44, so the 10 000 rows are 2
    // 000 × 88 + 8 000 × 44 = 528 000 high in all.
    int heightForRow(TableView&, const IndexPath& path) override { return path.row % 5 == 0 ? 88 : 44; }
};

// Takes the upper middle value and does not average the two middle ones. With kRounds = 5 it is
// index 2, the third of five sorted values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    std::vector<double> openMs;
    std::vector<double> scrollStepUs;
    for (int round = 0; round < kRounds; ++round) {
        Rows rows;
        TableView table;
        table.resize(375, 667);
        // The count restarts each round, so the figure printed after the last round is that
        // round's count alone: cells made only when dequeueReusableCell had none to hand back.
        RowCell::made = 0;

        QElapsedTimer timer;
        timer.start();
        table.setDataSource(&rows);
        table.show();
        // Lets the show and layout that were posted run before the timer is read, so the open time
        // covers the table's first pass and not only the call to show.
        QCoreApplication::processEvents();
        openMs.push_back(timer.nsecsElapsed() / 1e6);

        // One screen-third per step, as a quick flick would move it.
        const int step = 667 / 3;
        const int bottom = table.maximumContentOffset().y();
        int steps = 0;
        timer.restart();
        // The step is 667 / 3 = 222 in integer terms. The count includes the step at offset 0, so
        // it is at least one whenever bottom is not negative. repaint paints at once, so each
        // step's paint falls inside the timed span.
        for (int y = 0; y <= bottom; y += step, ++steps) {
            table.setContentOffset({0, y});
            table.viewport()->repaint();
        }
        scrollStepUs.push_back(timer.nsecsElapsed() / 1e3 / steps);
        if (round == kRounds - 1)
            out << "row widgets made: " << RowCell::made << " for " << kRows << " rows\n";
    }
    out << "open 10 000 rows (median of " << kRounds << "): " << median(openMs) << " ms\n";
    out << "scroll one step and repaint (median): " << median(scrollStepUs) << " us\n";
    return 0;
}
