package org.quiltmc.config.api.annotations;

public @interface Comment {
    String[] value();
}
