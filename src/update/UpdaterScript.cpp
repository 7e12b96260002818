// The updater script. It runs after the application has quit, detached,
// with administrator rights only when the user cannot replace the bundle:
// it waits for the PID file to go, sets the old bundle aside, renames the
// staged new one into its place and starts it as the user who asked for
// the update. Both renames stay in the bundle's folder (one file system),
// so neither copies; a failed move-in puts the old bundle back.
#include "update/Updater.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <mutex>
#include <unistd.h>

namespace qrxupdate {
namespace {

// dash is Debian's /bin/sh: POSIX arithmetic only, no "let". Its output goes
// to /dev/null, since the pipe it was started with closes when the
// application quits. The relaunch never runs as root: an elevated script
// starts the new application as the user pkexec was called by.
constexpr char kTemplate[] = R"SH(#!/bin/sh
log_cmd() {
    /usr/bin/logger -t "Tovu Update Script" "$@"
}

exec </dev/null >/dev/null 2>&1

# These will be filled in by the calling app
APP_NAME=@@APP_NAME@@
APP_PARENT=@@APP_PARENT@@
APP_VERSION=@@APP_VERSION@@
NEW_APP_NAME=@@NEW_APP_NAME@@
NEW_APP_PARENT=@@NEW_APP_PARENT@@
TEMP_FOLDER_PATH=@@TEMP_FOLDER@@
PID_FILE=@@PID_FILE_PATH@@
# The executable inside the bundle, the staging folder the application made
# (empty: the script makes it), and the user's desktop session
APP_EXECUTABLE=@@APP_EXECUTABLE@@
STAGE_FOLDER=@@STAGE_FOLDER@@
USER_DISPLAY=@@DISPLAY@@
USER_WAYLAND_DISPLAY=@@WAYLAND_DISPLAY@@
USER_RUNTIME_DIR=@@XDG_RUNTIME_DIR@@
USER_BUS_ADDRESS=@@DBUS_SESSION_BUS_ADDRESS@@

readonly true=1
readonly false=0

APP_PATH=$APP_PARENT/$APP_NAME
NEW_APP_PATH=$NEW_APP_PARENT/$NEW_APP_NAME
RENAMED_APP_NAME="$(printf '%s' "$APP_NAME" | sed 's/\.[aA][pP][pP]//')-$(date +%Y%m%d%H%M%S).app"
RENAMED_APP_PATH=$APP_PARENT/$RENAMED_APP_NAME

# Starts a bundle's executable in the background with the given arguments,
# as the user who asked for the update: the one pkexec was called by, or
# the one running the script when it was not elevated
launch_app() {
    launch_path=$1/$APP_EXECUTABLE
    shift
    if [ -n "$PKEXEC_UID" ]; then
        launch_home=$(getent passwd "$PKEXEC_UID" | cut -d: -f6)
        env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$launch_home" DISPLAY="$USER_DISPLAY" \
            WAYLAND_DISPLAY="$USER_WAYLAND_DISPLAY" XDG_RUNTIME_DIR="$USER_RUNTIME_DIR" \
            DBUS_SESSION_BUS_ADDRESS="$USER_BUS_ADDRESS" \
            setpriv --reuid="$PKEXEC_UID" --regid="$(getent passwd "$PKEXEC_UID" | cut -d: -f4)" --init-groups \
            "$launch_path" "$@" &
    else
        "$launch_path" "$@" &
    fi
}

log_cmd "STARTING UPDATE OF $APP_NAME"

# Wait for the application to quit
counter=10
while [ -f "$PID_FILE" ]; do
    log_cmd "Checking to see if $PID_FILE exists, $counter"
    sleep 1
    counter=$((counter-1))
    if [ $counter -eq 0 ]; then
        log_cmd "ERROR: Could not update app, it never quit"
        [ -n "$STAGE_FOLDER" ] && rm -fr "$STAGE_FOLDER"
        exit 1
    fi
done

PROCEED=$true
log_cmd "Update performed by user $(whoami)"

# Nothing may stop the script between setting the old bundle aside and
# putting a bundle back
trap '' HUP INT TERM

# The new bundle sits complete beside the old one before the old one is touched
if [ -z "$STAGE_FOLDER" ]; then
    log_cmd "Copying new application $NEW_APP_PATH to folder $APP_PARENT"
    STAGE_FOLDER=$(mktemp -d "$APP_PARENT/.tovu-update.XXXXXX") &&
        cp -a "$NEW_APP_PATH" "$STAGE_FOLDER/$NEW_APP_NAME"
    if [ $? -ne 0 ]; then
        log_cmd "Could not copy new application to $APP_PARENT"
        PROCEED=$false
    fi
fi
NEW_APP_PATH=$STAGE_FOLDER/$NEW_APP_NAME

# Set the old application aside
if [ $PROCEED -eq $true ]; then
    log_cmd "Renaming old application $APP_NAME to $RENAMED_APP_NAME"
    mv -T "$APP_PATH" "$RENAMED_APP_PATH"
    if [ $? -eq 0 ]; then
        log_cmd "...confirmed"
    else
        log_cmd "Could not rename old application to $RENAMED_APP_PATH"
        PROCEED=$false
    fi
fi

# Move the new application in
if [ $PROCEED -eq $true ]; then
    log_cmd "Moving new application $NEW_APP_PATH to folder $APP_PARENT"
    mv -T "$NEW_APP_PATH" "$APP_PARENT/$NEW_APP_NAME"
    if [ $? -eq 0 ]; then
        log_cmd "...confirmed"
    else
        log_cmd "Could not move in new application"
        log_cmd "Attempting to restore old application and launch it"
        mv -T "$RENAMED_APP_PATH" "$APP_PATH"
        launch_app "$APP_PATH" --tovu-fail
        PROCEED=$false
    fi
fi

# Remove the old application and start the new one
if [ $PROCEED -eq $true ]; then
    log_cmd "Removing old application $RENAMED_APP_NAME"
    rm -fr "$RENAMED_APP_PATH"
    APP_PATH=$APP_PARENT/$NEW_APP_NAME
    log_cmd "Starting new application at $APP_PATH"
    launch_app "$APP_PATH" --tovu-success "$APP_VERSION"
fi

rm -fr "$STAGE_FOLDER"

# Clean up
if [ $PROCEED -eq $true ]; then
    log_cmd "Removing temp folder"
    rm -fr "$TEMP_FOLDER_PATH"
fi
)SH";

std::mutex gSeamMutex;
ExecutablePathFunction gExecutable;
FolderWritableFunction gFolderWritable;

}  // namespace

QString updaterScriptTemplate() { return QString::fromLatin1(kTemplate); }

QString executablePath() {
  ExecutablePathFunction function;
  {
    std::lock_guard lock(gSeamMutex);
    function = gExecutable;
  }
  return function ? function() : QCoreApplication::applicationFilePath();
}

ExecutablePathFunction installExecutablePathFunction(ExecutablePathFunction function) {
  std::lock_guard lock(gSeamMutex);
  std::swap(gExecutable, function);
  return function;
}

bool folderWritable(const QString& folder) {
  FolderWritableFunction function;
  {
    std::lock_guard lock(gSeamMutex);
    function = gFolderWritable;
  }
  if (function) return function(folder);
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

FolderWritableFunction installFolderWritableFunction(FolderWritableFunction function) {
  std::lock_guard lock(gSeamMutex);
  std::swap(gFolderWritable, function);
  return function;
}

QString replacePlaceholder(QString text, const QString& placeholder, const QString& value, bool firstOnly) {
  if (!firstOnly) return text.replace(placeholder, value);
  const qsizetype at = text.indexOf(placeholder);
  if (at >= 0) text.replace(at, placeholder.size(), value);
  return text;
}

QString expandPseudoArray(const QString& text, const QStringList& names) {
  static const QRegularExpression block(QStringLiteral("REM BEGIN PSEUDO-ARRAY(.+?)REM END PSEUDO-ARRAY"),
                                        QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = block.match(text);
  if (!match.hasMatch()) return text;
  const QString inside = match.captured(1);
  QString copies;
  for (const QString& name : names) {
    QString copy = inside;
    copy.replace(QStringLiteral("@@OTHER_NAME@@"), name);
    copy.replace(QStringLiteral("@@OTHER_NAME_WO_SPACES@@"), QString(name).replace(u' ', u'_'));
    copies += copy;
  }
  // Put in literally: no group reference or escape in a name is read.
  QString result = text;
  result.replace(match.capturedStart(0), match.capturedLength(0), copies);
  return result;
}

}  // namespace qrxupdate
