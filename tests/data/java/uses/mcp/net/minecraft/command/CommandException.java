package net.minecraft.command;

public class CommandException extends Exception {
    public CommandException(String key, Object... arguments) {}
}
