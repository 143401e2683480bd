package com.example.mojang.libs.nightconfig.core;

// A config library the mod ships relocated under its own package.
public interface CommentedConfig {
    <T> T set(String path, Object value);

    String setComment(String path, String comment);
}
