#pragma once

namespace sd {

// The answer of an operation the technician waits for: the login, loading
// a rack, taking or giving it back, saving results. failed() tells a
// statement the laboratory database could not carry out from an ordinary
// "no" (a wrong password, a rack held by another station, nothing to
// save): the operation has then already shown the technician one message
// about it, and the caller shows none of its own for it, nor treats it as
// that "no". The test for Yes is explicit, so no caller reads an answer as
// a plain bool by accident.
class Outcome
{
public:
    enum class Kind { Yes, No, Failed };

    static constexpr Outcome yes() { return Outcome(Kind::Yes); }
    static constexpr Outcome no() { return Outcome(Kind::No); }
    static constexpr Outcome failure() { return Outcome(Kind::Failed); }
    static constexpr Outcome of(bool answer) { return Outcome(answer ? Kind::Yes : Kind::No); }

    constexpr bool isYes() const { return m_kind == Kind::Yes; }
    constexpr explicit operator bool() const { return isYes(); }
    constexpr bool failed() const { return m_kind == Kind::Failed; }
    constexpr Kind kind() const { return m_kind; }

private:
    constexpr explicit Outcome(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
};

} // namespace sd
