// SPDX-License-Identifier: MIT
// Test fixture: records the error boxes the application would show instead of
// blocking on them, and closes (and reports) any other modal window that
// opens, so an unexpected box fails the test instead of hanging it.
#pragma once

#include "Unit1.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <string>

#include <utility>
#include <vector>

struct ErrorBox {
    QString title;
    QString text;
    friend bool operator==(const ErrorBox&, const ErrorBox&) = default;
};

inline char* toString(const ErrorBox& box) {
    return qstrdup(QStringLiteral("[%1] %2").arg(box.title, box.text).toUtf8().constData());
}

class ErrorBoxGuard {
public:
    ErrorBoxGuard() {
        previous_ = platform::Application::Instance()->SetErrorPresenter(
            [this](const std::string& title, const std::string& text) {
                boxes_.push_back({QString::fromStdString(title), QString::fromStdString(text)});
            });
        watchdog_.setInterval(20);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] { CloseForeignModal(); });
        watchdog_.start();
    }
    ~ErrorBoxGuard() { platform::Application::Instance()->SetErrorPresenter(std::move(previous_)); }
    ErrorBoxGuard(const ErrorBoxGuard&) = delete;
    ErrorBoxGuard& operator=(const ErrorBoxGuard&) = delete;
    ErrorBoxGuard(ErrorBoxGuard&&) = delete;
    ErrorBoxGuard& operator=(ErrorBoxGuard&&) = delete;

    // The error boxes shown since the last call: the test expected them.
    std::vector<ErrorBox> Take() { return std::exchange(boxes_, {}); }

    // Everything shown that no test took: a box the test did not expect.
    QStringList Unexpected() const {
        QStringList report = foreign_;
        for (const ErrorBox& box : boxes_) {
            report << QStringLiteral("error box [%1] %2").arg(box.title, box.text);
        }
        return report;
    }

    // For a test that drives a real modal box itself.
    void PauseWatchdog() { watchdog_.stop(); }

private:
    void CloseForeignModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        QString text;
        if (const auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
        }
        foreign_ << QStringLiteral("modal window [%1] %2").arg(modal->windowTitle(), text);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

    platform::ErrorPresenter previous_;
    std::vector<ErrorBox> boxes_;
    QStringList foreign_;
    QTimer watchdog_;
};

// Runs a Qt Test object under the application object the program uses, with
// the program's title and error texts.
#define SKARVEL_WINDOW_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char** argv) {                                                              \
        platform::Application application(argc, argv);                                             \
        application.SetTitle(kApplicationTitle);                                                   \
        application.SetExceptionText(FailureText);                                                 \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
