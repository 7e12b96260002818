// Runs one tool through the privileged-execution service and talks to it:
// text written goes to its standard input, its output is collected by
// polling the non-blocking pipe every 10 ms while the tool is live.
#pragma once

#include "platform/PrivilegedExecution.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class QTimer;

class AuthorizationShell : public QObject {
  Q_OBJECT
public:
  AuthorizationShell();
  AuthorizationShell(const QString& userName, const QString& password);
  ~AuthorizationShell() override;

  // Kept while no authorisation is held; no launcher passes it on (polkit
  // asks for the credentials itself).
  virtual void SetUsernameAndPassword(const QString& userName, const QString& password);
  // Starts the tool; false with ErrorNumber 1 while one is live, 0 when the
  // user dismissed the request for rights, else the launcher's code.
  virtual bool AuthorizeAndExecute(const QString& toolPath, const QStringList& arguments = {});
  virtual bool IsLive() const { return zIsLive; }
  virtual qint64 ErrorNumber() const { return errNum; }
  virtual void Poll();
  virtual QString ReadAll();
  virtual QString Result() const;
  virtual void Write(const QString& text);
  virtual void WriteLine(const QString& text);
  virtual void Reset();
  // Stops polling and gives up the authorisation; the tool keeps running.
  virtual void Close();

  // How the next start asks for rights (the updater elevates only when it
  // must); the authorisation held is for this mode.
  void setElevation(platform::Elevation elevation) { mElevation = elevation; }
  bool holdsAuthorization() const { return authorized; }
  bool pollTimerActive() const;

signals:
  void Completed();
  void DataAvailable();

protected:
  virtual void onCompleted() { emit Completed(); }
  virtual void onDataAvailable() { emit DataAvailable(); }

private:
  void release();
  void closePipes();
  void pHandlePollTimerAction();

  bool authorized = false;
  QByteArray buffer;
  qint64 errNum = 0;
  int input = -1;
  int output = -1;
  long pid = -1;
  std::optional<std::pair<QString, QString>> usernamePassword;
  bool zIsLive = false;
  std::unique_ptr<QTimer> zPollTimer;
  platform::Elevation mElevation = platform::Elevation::Administrator;
};
