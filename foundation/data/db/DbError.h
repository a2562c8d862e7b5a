#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// A failure of the database layer. The data classes let it pass; the window
// handler that started the operation shows message() titled "System", with
// details() in the message box's details part.
class DbError : public std::runtime_error
{
  public:
    explicit DbError(const QString& message, const QString& details = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_details(details)
    {
    }
    // The one sentence the clerk reads.
    const QString& message() const { return m_message; }
    // The database's own words (SQLite's English text), for whoever looks
    // further; empty for the program's own refusals.
    const QString& details() const { return m_details; }

  private:
    QString m_message;
    QString m_details;
};

// The sentence a clerk reads for an SQLite result code (a primary or an
// extended one): what happened, in Chinese. Every code has one; a code that
// is none (0, or a failure without a code) reads as a failed operation.
QString SqlErrorSentence(int sqliteCode);

// The details a box shows on request for a failure: an account of it in
// Chinese where the clerk needs one to know what to do (a lock another
// workstation held past the wait); empty otherwise. The database's own
// (English) words never reach the clerk: they go to the log.
QString SqlFailureDetails(int sqliteCode);

// A failure the database reported, as the windows show it: the sentence of
// its code as the message and SqlFailureDetails as the details. The
// text of a trigger's refusal (RAISE in the schema) is the schema's own
// sentence and is the message itself. The database's text goes to the log
// (category "wms.db") alone.
DbError SqlFailure(int sqliteCode, const QString& databaseText);

// The sentence a clerk reads for a failure a library reported with an
// exception of its own, whose words are English: memory that ran out, or a
// failed operation. The exception's words go to the log.
QString ExceptionSentence(const std::exception& e);
