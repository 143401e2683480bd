package org.slf4j;

public interface Logger {
    void info(String message);
    void info(String format, Object argument);
    void info(String format, Object... arguments);
    void warn(String format, Object... arguments);
    void error(String message, Throwable thrown);
    void debug(String format, Object... arguments);
}
