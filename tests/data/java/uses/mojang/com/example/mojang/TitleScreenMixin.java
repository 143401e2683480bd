package com.example.mojang;

import org.spongepowered.asm.mixin.Mixin;
import org.spongepowered.asm.mixin.Shadow;
import org.spongepowered.asm.mixin.gen.Accessor;
import org.spongepowered.asm.mixin.injection.At;
import org.spongepowered.asm.mixin.injection.Inject;
import org.spongepowered.asm.mixin.injection.ModifyArg;
import org.spongepowered.asm.mixin.injection.callback.CallbackInfo;

// A mixin: its target, the methods and points it injects at, an accessor and a shadow prefix.
@Mixin(targets = "net.minecraft.client.gui.screens.TitleScreen"/*注解*/)
public abstract class TitleScreenMixin {
    @Shadow(prefix = "crystal$"/*注解*/)
    abstract void crystal$init();

    @Accessor("splash"/*注解*/)
    abstract String getSplashText();

    @Inject(method = "init"/*注解*/, at = @At("TAIL"/*注解*/))
    private void afterInit(CallbackInfo info) {}

    @ModifyArg(method = "render"/*注解*/, at = @At(value = "INVOKE"/*注解*/, target = "Lnet/minecraft/client/gui/GuiGraphics;drawString(Lnet/minecraft/client/gui/Font;Ljava/lang/String;III)I"/*注解*/), index = 1)
    private String renameSplash(String text) {
        return text;
    }
}
