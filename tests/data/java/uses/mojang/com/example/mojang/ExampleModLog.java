package com.example.mojang;

import org.slf4j.Logger;
import org.slf4j.LoggerFactory;

// The mod's logger, shared by its classes.
final class ExampleModLog {
    static final Logger LOGGER = LoggerFactory.getLogger(ExampleModLog.class);
}
