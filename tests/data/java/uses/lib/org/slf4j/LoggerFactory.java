package org.slf4j;

public final class LoggerFactory {
    public static Logger getLogger(String name) {
        return null;
    }

    public static Logger getLogger(Class<?> type) {
        return null;
    }
}
