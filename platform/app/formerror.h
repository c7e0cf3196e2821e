#pragma once

#include "base/error.h"

namespace app {

// A failure in a form, a lookup dialog or a report form that is not the
// database's: a typed value that cannot be read, or a form used without what
// it needs. Its message is told in the user's language where the form has the
// texts.
class FormError : public base::Error
{
public:
    using base::Error::Error;
};

} // namespace app
