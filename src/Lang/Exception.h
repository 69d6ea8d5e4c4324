#pragma once

// The base of the system's own exceptions: a message and the location of the
// throw site ("src/Rc/Pointer.h(71) : Rc::Pointer<class Db::Type>::operator ->").
// Throw sites use LANG_THROW (Lang/Throw.h), which sets the location before the
// exception leaves the site.

#include "Lang/TypeName.h"

#include <exception>
#include <string>

namespace Lang {

class Exception : public std::exception {
public:
    // Stores both texts exactly as given; an empty message stays empty.
    explicit Exception(std::string message, std::string location = unknownLocation());

    // The copy takes the source's what() and location() through the virtual
    // operations, so a lazily composed message is fixed in the copy.
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);

    ~Exception() override;

    // The message text.
    const char* what() const noexcept override;

    // Replaces the message; an empty text is stored as "(null message)".
    virtual void setMessage(const std::string& message);

    // Replaces the location; returns this exception.
    virtual Exception& assignLocation(const std::string& location);

    // The location text; "Unknown Location" while it was never set.
    virtual const std::string& location() const;

    // The one process-wide "Unknown Location" text.
    static const std::string& unknownLocation();

    // Sets the location of e and returns e with its static type, so that a
    // throw expression copies the exception as its own class.
    template <class E>
    static E& setLocation(E& e, const std::string& location)
    {
        e.assignLocation(location);
        return e;
    }

protected:
    // The message as stored, for classes that compose it late.
    const std::string& storedMessage() const noexcept { return m_message; }
    void storeMessage(std::string message) const { m_message = std::move(message); }

private:
    mutable std::string m_message; // mutable: a derived class may fill it on first what()
    std::string m_location;        // file(line) : function
};

LANG_TYPE_NAME(Exception, "class Lang::Exception")

} // namespace Lang
