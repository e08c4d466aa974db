#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

// Answer the next modal dialog from inside its own event loop: poll until a
// modal widget appears, then run answer on it. The answer must close the modal
// before it returns; one left open is closed with a test failure, and so is a
// modal that never appears, so a wrong answer cannot hang the test run.
inline void AnswerNextModal(std::function<void(QWidget* modal)> answer, int timeoutMs = 5000) {
  auto* timer = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  auto activeWait = std::make_shared<int>(0);
  constexpr int kPollMs = 10;
  constexpr int kActivateMs = 1000;
  QObject::connect(timer, &QTimer::timeout, timer, [=] {
    *waited += kPollMs;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
      if (*waited < timeoutMs) return;
      ADD_FAILURE() << "no modal dialog opened within " << timeoutMs << " ms";
      timer->stop();
      timer->deleteLater();
      return;
    }
    // Keys go where the focus is, so give the window system a moment to
    // activate the modal; answer anyway if it never does.
    if (!modal->isActiveWindow() && (*activeWait += kPollMs) < kActivateMs) return;
    timer->stop();
    timer->deleteLater();
    QPointer<QWidget> guard(modal);
    answer(modal);
    if (guard && guard->isVisible()) {
      ADD_FAILURE() << "the answer left the modal " << guard->metaObject()->className() << " open";
      if (auto* dialog = qobject_cast<QDialog*>(guard.data())) dialog->done(0);
    }
  });
  timer->start(kPollMs);
}

// Send a key to whatever has the focus in the modal, as the keyboard would.
inline void PressKey(QWidget* modal, Qt::Key key) {
  QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
  QTest::keyClick(target, key);
}

// Click the modal's button whose caption is text; a test failure if none has it.
inline void ClickButton(QWidget* modal, const QString& text) {
  for (auto* button : modal->findChildren<QAbstractButton*>()) {
    if (button->text() == text) {
      button->click();
      return;
    }
  }
  ADD_FAILURE() << "no button \"" << text.toStdString() << "\"";
}
