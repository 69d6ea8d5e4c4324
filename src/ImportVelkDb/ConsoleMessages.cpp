/*
 * Forwards published messages to a console stream through a static callback, registered with the
 * publisher together with this object's address. The destructor has to withdraw that registration,
 * or the publisher would keep a dangling pointer.
 */
#include "ImportVelkDb/ConsoleMessages.h"

#include "App/MessagePublisher.h"
#include "ImportVelkDb/ConsoleText.h"
#include "Rc/Heap.h"

#include <sstream>
#include <typeinfo>

namespace ImportVelkDb {
namespace {

const std::type_info& messageType()
{
    return typeid(Rc::Heap<App::Message>);
}

} // namespace

ConsoleMessages::~ConsoleMessages()
{
    unsubscribe();
}

void ConsoleMessages::subscribe()
{
    if (m_subscribed)
        return;
    // A false result leaves the flag clear, so a later call tries again.
    m_subscribed = App::MessagePublisher::instance().subscribe(messageType(), {this, &ConsoleMessages::onMessage});
}

void ConsoleMessages::unsubscribe()
{
    if (!m_subscribed)
        return;
    App::MessagePublisher::instance().unsubscribe(messageType(), {this, &ConsoleMessages::onMessage});
    m_subscribed = false;
}

std::string ConsoleMessages::text(const App::Message& message)
{
    std::ostringstream lines;
    lines << message;
    return consoleText(lines.str());
}

void ConsoleMessages::onMessage(void* context, App::Event* event)
{
    // The cast gives null for a null event as well as for another type.
    const auto* message = dynamic_cast<const App::Message*>(event);
    if (context == nullptr || message == nullptr)
        return;
    auto& self = *static_cast<ConsoleMessages*>(context);
    self.m_console << text(*message) << std::flush;
}

} // namespace ImportVelkDb
