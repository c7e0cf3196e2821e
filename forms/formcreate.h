#pragma once

// Passed by a derived form to its base form's constructor. The base then
// builds its components but leaves its create handler to the derived form:
// the derived constructor binds its handlers and calls FormCreate(this) as its
// last step, so the create handler runs once, with the whole form in place.
struct DerivedFormCreate
{
    explicit DerivedFormCreate() = default;
};
