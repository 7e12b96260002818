// What the calendar window asks of the date field it serves: the field's
// date, whether it holds none, and the chosen day handed back. The date
// field implements it; the calendar knows nothing else of the field.
#pragma once

#include "platform/DateTime.h"

#include <optional>

class DateChooserClient {
public:
  virtual ~DateChooserClient() = default;
  // The field's date; none before the field opened.
  virtual std::optional<platform::DateTime> GetDate() const = 0;
  virtual bool IsUndefined() const = 0;
  // The date part of `date` into the field's date, its time of day kept; the
  // field becomes defined and marks its page window changed.
  virtual void SetDateOnly(const platform::DateTime& date) = 0;
};
