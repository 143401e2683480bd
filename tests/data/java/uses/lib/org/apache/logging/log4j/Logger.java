package org.apache.logging.log4j;

public interface Logger {
    void info(String message);
    void info(String message, Object... parameters);
    void warn(String message, Object... parameters);
    void error(String message, Throwable thrown);
}
